/*
 * Decodes text one character at a time: character_at gives a character and the bytes it took,
 * for_each_character steps on by those, and board_text appends each one as UTF-8.
 */
#include "web/board_text.h"

namespace web {
namespace detail {

long character_at(const unsigned char* p, std::size_t left, CodePage page, std::size_t& used) {
  used = 1;
  char32_t c = 0;
  if (page != CodePage::utf8) {
    c = code_point(page, p[0]);
  } else if (p[0] < 0x80) {
    c = p[0];
  } else {
    const std::size_t length = codepage::utf8_sequence_length(p, left);
    if (length == 0 || (p[0] == 0xC2 && p[1] <= 0x9F)) return 0xFFFD;  // a C1 control: each byte replaced
    used = length;
    // Keeps the lead byte's payload bits: for E2 82 AC the length is 3, the mask 0x0F, and c goes
    // 0x2, 0x82, 0x20AC.
    c = p[0] & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (p[i] & 0x3F);
  }
  if (c == '\r') return -1;
  if (c == '\t' || c == '\n') return static_cast<long>(c);
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return 0xFFFD;
  return static_cast<long>(c);
}

}  // namespace detail

std::string board_text(std::string_view bytes, CodePage page) {
  std::string out;
  out.reserve(bytes.size());
  for_each_character(bytes, page, [&out](char32_t c) { codepage::append_utf8(out, c); });
  return out;
}

}  // namespace web
