#pragma once
// The MS-DOS packed file date: day of the month in bits 0-4, month in bits 5-8,
// years since 1980 in bits 9-15.
#include <cstdint>
#include <string_view>

/// Packs a 'YYYY-MM-DD' text. A year outside 1980 to 2107 is clamped to that range;
/// a text that is not a valid calendar date written exactly so packs as 0.
std::uint16_t pack_file_date(std::string_view yyyy_mm_dd);

/// True when the low 16 bits of `packed` are a real calendar date (month 1 to 12, day 1
/// to the month's last); false for the 0 of a text that is none, and for any other
/// packed value that names no day.
bool is_packed_date(std::uint32_t packed);
