/*
 * Compares, trims, upper-cases and escapes byte strings without using the locale: only the ASCII
 * letters have case, and bytes from 0x80 up pass unchanged.
 */
#include "maintenance/common/byte_text.h"

#include <algorithm>

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string_view trim_trailing_blanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // The sizes must match first, since std::equal reads as many bytes of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

std::string ascii_upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

std::string printable(std::string_view text) {
  std::string result;
  for (char c : text) {
    // Where char is signed, 0x9B would be negative and count as below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      append_escaped_byte(result, byte);
    } else {
      result += c;
    }
  }
  return result;
}

void append_escaped_byte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  // The high half comes first: 0x1b gives "1", then "b".
  out += kHex[byte >> 4];
  out += kHex[byte & 0xf];
}
