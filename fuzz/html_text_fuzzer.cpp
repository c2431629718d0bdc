// Fuzz target: append_html_text on any bytes in every code page. Its result must be
// safe to put into a page, whatever the base holds: well-formed UTF-8; no "<", ">",
// '"' or "'", and "&" only where a character reference begins; no control character
// but tab and line feed. In the single-byte pages each byte is converted by itself, so
// the text must come out as the bytes converted one by one, which checks that the
// runs copied sixteen bytes at a time agree with the table.
//
// Input layout: the first byte picks the code page, the rest is the text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "web/html_text.h"

namespace {

constexpr std::array<web::CodePage, 5> kPages = {web::CodePage::cp437, web::CodePage::cp850, web::CodePage::cp866,
                                                 web::CodePage::cp1252, web::CodePage::utf8};
constexpr std::array<std::string_view, 5> kReferences = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};

/// Decodes the UTF-8 sequence at `at`; false when it is not well formed.
bool next_code_point(std::string_view text, std::size_t& at, char32_t& c) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4     ? 4 : 0;
  if (length == 0 || at + length > text.size()) return false;
  c = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return false;
    c = (c << 6) | (byte(at + i) & 0x3F);
  }
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  at += length;
  return true;
}

void check_safe(std::string_view out) {
  for (std::size_t at = 0; at < out.size();) {
    const char byte = out[at];
    FUZZ_CHECK(byte != '<' && byte != '>' && byte != '"' && byte != '\'');
    if (byte == '&') {
      bool reference = false;
      for (const std::string_view r : kReferences) reference = reference || out.substr(at).starts_with(r);
      FUZZ_CHECK(reference);
    }
    char32_t c = 0;
    FUZZ_CHECK(next_code_point(out, at, c));
    FUZZ_CHECK(c == '\t' || c == '\n' || (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c <= 0x9F)));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const web::CodePage page = kPages[data[0] % kPages.size()];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string out = "kept ";  // appended to, never replaced
  web::append_html_text(out, text, page);
  FUZZ_CHECK(std::string_view(out).starts_with("kept "));
  check_safe(std::string_view(out).substr(5));

  if (page != web::CodePage::utf8) {
    std::string one_by_one;
    for (const char byte : text) web::append_html_text(one_by_one, std::string_view(&byte, 1), page);
    FUZZ_CHECK_TEXT(out.substr(5), one_by_one);
  }
  return 0;
}
