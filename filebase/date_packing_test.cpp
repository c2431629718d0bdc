#include "filebase/date_packing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr std::uint16_t packed(int year, int month, int day) {
  return static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

struct DateCase {
  std::string text;
  std::uint16_t expected;
};

TEST(PackFileDate, PacksValidDatesAndRefusesEverythingElse) {
  const DateCase cases[] = {
      // Valid dates, at both ends of the fields.
      {"1995-07-03", packed(1995, 7, 3)},
      {"1980-01-01", 0x0021},
      {"2107-12-31", 0xFF9F},
      {"2024-11-30", packed(2024, 11, 30)},
      {"1999-12-31", packed(1999, 12, 31)},
      // Leap days: every 4th year, not every 100th, but every 400th.
      {"2024-02-29", packed(2024, 2, 29)},
      {"2000-02-29", packed(2000, 2, 29)},
      {"2023-02-29", 0},
      {"2100-02-29", 0},
      {"1900-02-29", 0},
      {"2023-02-28", packed(2023, 2, 28)},
      // Months and days that do not exist.
      {"1995-00-10", 0},
      {"1995-13-10", 0},
      {"1995-07-00", 0},
      {"1995-07-32", 0},
      {"1995-04-31", 0},
      {"1995-06-31", 0},
      {"1995-09-31", 0},
      {"1995-11-31", 0},
      {"1995-04-30", packed(1995, 4, 30)},
      // Years outside the field are clamped; month and day stay.
      {"1979-12-31", packed(1980, 12, 31)},
      {"0001-07-03", packed(1980, 7, 3)},
      {"1976-02-29", packed(1980, 2, 29)},
      {"2108-01-01", packed(2107, 1, 1)},
      {"9999-12-31", packed(2107, 12, 31)},
      {"2112-02-29", packed(2107, 2, 28)},  // 2107 has no 29 February
      // Not written exactly as YYYY-MM-DD.
      {"1995-7-3", 0},
      {"1995-07-3", 0},
      {"95-07-03", 0},
      {"1995/07/03", 0},
      {"1995-07-03 ", 0},
      {" 1995-07-03", 0},
      {"1995-07-03T12:00", 0},
      {"19950703", 0},
      {"1995-+7-03", 0},
      {"1995- 7-03", 0},
      {"199a-07-03", 0},
      {"", 0},
      {std::string("1995-07-0\0", 10), 0},
      {"\xB1\x39\x39\x35-07-03", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pack_file_date(c.text), c.expected) << '"' << c.text << '"';
  }
}

}  // namespace
