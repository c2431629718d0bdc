#pragma once
// The MS-DOS packed file date: day of the month in bits 0-4, month in bits 5-8,
// years since 1980 in bits 9-15.
#include <cstdint>
#include <string_view>

/// Packs a 'YYYY-MM-DD' text. A year outside 1980 to 2107 is clamped to that range;
/// a text that is not a valid calendar date written exactly so packs as 0.
std::uint16_t pack_file_date(std::string_view yyyy_mm_dd);
