// Rule: the text must be exactly ten bytes "YYYY-MM-DD" (digits and two hyphens) and a
// real date of the Gregorian calendar; anything else packs as 0, which no real date
// gives (day 0). The year is then clamped to 1980..2107, the range of the 7-bit year
// field. The month and day are kept; only 29 February of a leap year after 2107 becomes
// 28 February 2107, so that the packed value is still a real date.
#include "filebase/date_packing.h"

namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int year, int month) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

/// The number that `count` digits from `first` spell, or -1 when one is not a digit.
int read_digits(std::string_view text, std::size_t first, std::size_t count) {
  int value = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

std::uint16_t pack_file_date(std::string_view yyyy_mm_dd) {
  if (yyyy_mm_dd.size() != 10 || yyyy_mm_dd[4] != '-' || yyyy_mm_dd[7] != '-') return 0;
  int year = read_digits(yyyy_mm_dd, 0, 4);
  const int month = read_digits(yyyy_mm_dd, 5, 2);
  int day = read_digits(yyyy_mm_dd, 8, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return 0;

  if (year < kFirstYear) year = kFirstYear;
  if (year > kLastYear) {
    year = kLastYear;
    if (day > days_in_month(year, month)) day = days_in_month(year, month);
  }
  return static_cast<std::uint16_t>(((year - kFirstYear) << 9) | (month << 5) | day);
}

bool is_packed_date(std::uint32_t packed) {
  const int day = static_cast<int>(packed & 0x1F);
  const int month = static_cast<int>((packed >> 5) & 0x0F);
  const int year = kFirstYear + static_cast<int>((packed >> 9) & 0x7F);
  return month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(year, month);
}
