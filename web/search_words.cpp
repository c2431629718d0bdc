#include "web/search_words.h"

#include "web/board_text.h"

namespace web {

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
  std::string word;
  std::size_t characters = 0;
  const auto end_word = [&] {
    if (characters >= 2) each(context, word);
    word.clear();
    characters = 0;
  };
  for_each_character(bytes, page, [&](char32_t c) {
    if (!is_word_character(c)) {
      end_word();
      return;
    }
    if (characters++ < kMaxWordLength) codepage::append_utf8(word, fold_case(c));
  });
  end_word();
}

}  // namespace detail
}  // namespace web
