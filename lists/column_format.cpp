/*
 * The functions here turn a value into text, compare its length with the column width, and append
 * padding and text to the end of the buffer, leaving what it already holds in place.
 */
#include "lists/column_format.h"

#include <array>
#include <charconv>

namespace {

// Long enough for any 64-bit value with its sign.
using DigitBuffer = std::array<char, 24>;

// The returned view points into `buffer`, so it is valid only while the caller keeps that buffer
// alive and unchanged.
std::string_view to_decimal(std::int64_t value, DigitBuffer& buffer) {
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

}  // namespace

void append_left_aligned(std::string& out, std::string_view text, std::size_t width) {
  out.append(text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

void append_right_aligned(std::string& out, std::int64_t value, std::size_t width) {
  DigitBuffer buffer;
  const std::string_view digits = to_decimal(value, buffer);
  // Without this check the unsigned subtraction would wrap for a value wider than the column.
  if (digits.size() < width) out.append(width - digits.size(), ' ');
  out.append(digits);
}

void append_right_aligned(std::string& out, const ByteTotal& value, std::size_t width) {
  const std::string digits = value.decimal();
  if (digits.size() < width) out.append(width - digits.size(), ' ');
  out.append(digits);
}

void append_zero_padded(std::string& out, std::int64_t value, std::size_t width) {
  DigitBuffer buffer;
  std::string_view digits = to_decimal(value, buffer);
  if (value < 0) {  // as printf does: the sign, then the zeros
    out.push_back('-');
    digits.remove_prefix(1);
    // The sign uses up one column: -5 in width 4 gives "-005".
    if (width > 0) --width;
  }
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out.append(digits);
}
