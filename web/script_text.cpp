/*
 * Both entry points decode their bytes to characters and pass each one to append_character(),
 * which adds it as an escape or in UTF-8. `out` is appended to and not cleared, so that a caller
 * can build a script in steps.
 */
#include "web/script_text.h"

#include "web/board_text.h"

namespace web {
namespace {

void append_character(std::string& out, char32_t c) {
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\t': out += "\\t"; return;
    case '\r': out += "\\r"; return;
    case '<': out += "\\x3C"; return;
    case 0x2028: out += "\\u2028"; return;
    case 0x2029: out += "\\u2029"; return;
    default: break;
  }
  // \x takes exactly two hex digits, so a digit that follows stays text: U+001F gives \x1F.
  if (c < 0x20) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 0x0F];
    return;
  }
  codepage::append_utf8(out, c);
}

}  // namespace

void append_script_text(std::string& out, std::string_view bytes, CodePage page) {
  for_each_character(bytes, page, [&out](char32_t c) { append_character(out, c); });
}

void append_script_utf8(std::string& out, std::string_view utf8) {
  // The program's own texts are well formed: read as UTF-8 they are what they are.
  for_each_character(utf8, CodePage::utf8, [&out](char32_t c) { append_character(out, c); });
}

}  // namespace web
