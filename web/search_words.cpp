// Words are read a byte at a time: in a single-byte code page each byte's character is
// looked up in a table of the page (what it adds to a word, folded, as UTF-8; or that
// it ends one; or, a carriage return, which the pages drop, nothing at all), and in
// UTF-8 the ASCII bytes so, the others decoded.
#include "web/search_words.h"

#include <array>
#include <cstdint>

#include "web/board_text.h"

namespace web {
namespace {

constexpr std::uint8_t kEndsWord = 0;
constexpr std::uint8_t kDropped = 0xFF;

/// What one byte of a single-byte page is to the words.
struct ByteRole {
  std::array<std::uint8_t, 256> size{};  // of its folded UTF-8 form; kEndsWord, kDropped
  std::array<std::array<char, 3>, 256> bytes{};
};

ByteRole make_roles(CodePage page) {
  ByteRole roles;
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    std::size_t used = 1;
    // In UTF-8 the ASCII half stands for itself; the upper half is decoded apart.
    const long c = page == CodePage::utf8 && b >= 0x80 ? 0xFFFD : detail::character_at(&byte, 1, page, used);
    if (c < 0) {
      roles.size[b] = kDropped;
      continue;
    }
    if (!is_word_character(static_cast<char32_t>(c))) continue;
    std::string folded;
    codepage::append_utf8(folded, fold_case(static_cast<char32_t>(c)));
    roles.size[b] = static_cast<std::uint8_t>(folded.size());  // the pages' characters are within the BMP
    for (std::size_t i = 0; i < folded.size(); ++i) roles.bytes[b][i] = folded[i];
  }
  return roles;
}

const ByteRole& roles_of(CodePage page) {
  static const std::array<ByteRole, 5> roles = {make_roles(CodePage::cp437), make_roles(CodePage::cp850),
                                                make_roles(CodePage::cp866), make_roles(CodePage::cp1252),
                                                make_roles(CodePage::utf8)};
  return roles[static_cast<std::size_t>(page)];
}

}  // namespace

bool is_word_character(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return false;
  if (c >= 0x2000 && c <= 0x2BFF) return false;
  if (c >= 0x3000 && c <= 0x303F) return false;
  if (c >= 0xE000 && c <= 0xF8FF) return false;
  return c != 0xFFFD;
}

char32_t fold_case(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

namespace detail {

void split_words(std::string_view bytes, CodePage page, void (*each)(void* context, std::string_view word),
                 void* context) {
  const ByteRole& roles = roles_of(page);
  char word[kMaxWordLength * 4];
  std::size_t size = 0;        // bytes of the word so far
  std::size_t characters = 0;  // its characters, also beyond the ones kept
  const auto end_word = [&] {
    if (characters >= 2) each(context, std::string_view(word, size));
    size = 0;
    characters = 0;
  };
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    const std::uint8_t role = roles.size[*p];
    if (page == CodePage::utf8 && *p >= 0x80) {
      std::size_t used = 1;
      const long c = character_at(p, static_cast<std::size_t>(end - p), page, used);
      p += used;
      if (c < 0 || !is_word_character(static_cast<char32_t>(c))) {
        end_word();
        continue;
      }
      if (characters++ < kMaxWordLength) {
        std::string folded;
        codepage::append_utf8(folded, fold_case(static_cast<char32_t>(c)));
        for (const char byte : folded) word[size++] = byte;
      }
      continue;
    }
    if (role == kDropped) {
      ++p;
      continue;
    }
    if (role == kEndsWord) {
      end_word();
      ++p;
      continue;
    }
    if (characters++ < kMaxWordLength) {
      for (std::uint8_t i = 0; i < role; ++i) word[size++] = roles.bytes[*p][i];
    }
    ++p;
  }
  end_word();
}

}  // namespace detail
}  // namespace web
