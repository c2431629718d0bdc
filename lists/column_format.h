#pragma once
// Fixed-width columns as the lists print them, appended to a reused line buffer
// without iostreams or allocations of their own. Widths are minimum widths: a longer
// value is appended whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/byte_total.h"

/// "%-Ns": `text`, then blanks up to `width` characters.
void append_left_aligned(std::string& out, std::string_view text, std::size_t width);

/// "%Nld": blanks, then the decimal `value`, `width` characters at least.
void append_right_aligned(std::string& out, std::int64_t value, std::size_t width);
/// The same for a byte total, printed in full.
void append_right_aligned(std::string& out, const ByteTotal& value, std::size_t width);

/// "%0Nd": the decimal `value` with leading zeros up to `width` digits.
void append_zero_padded(std::string& out, std::int64_t value, std::size_t width);
