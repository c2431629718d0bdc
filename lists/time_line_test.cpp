#include "lists/time_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

platform::LocalTime at(int weekday, int month, std::string zone) {
  platform::LocalTime time;
  time.year = 2026;
  time.month = month;
  time.day = 30;
  time.hour = 23;
  time.minute = 59;
  time.weekday = weekday;
  time.zone_name = std::move(zone);
  return time;
}

// The longest weekday and month names leave room for 7 characters of a zone name
// within the 79 of the line (its line end included); a longer name is cut to fit, a
// shorter one shows whole.
TEST(TimeLine, ZoneNamesOfAnyLength) {
  struct Case {
    platform::LocalTime time;
    std::string line;
  };
  const std::vector<Case> cases = {
      {at(3, 9, "EST"), "        at 59 minutes after 23 o'clock (EST)  Wednesday, September 30 2026\n"},
      {at(3, 9, "+0530"), "        at 59 minutes after 23 o'clock (+0530)  Wednesday, September 30 2026\n"},
      {at(3, 9, "ABCDEFG"), "        at 59 minutes after 23 o'clock (ABCDEFG)  Wednesday, September 30 2026\n"},
      {at(3, 9, "ABCDEFGH"), "        at 59 minutes after 23 o'clock (ABCDEFG)  Wednesday, September 30 2026\n"},
      {at(3, 9, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
       "        at 59 minutes after 23 o'clock (ABCDEFG)  Wednesday, September 30 2026\n"},
      {at(5, 5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
       "        at 59 minutes after 23 o'clock (ABCDEFGHIJKLMNOP)  Friday, May 30 2026\n"},
      {at(5, 5, ""), "        at 59 minutes after 23 o'clock ()  Friday, May 30 2026\n"},
  };
  for (const Case& c : cases) {
    const std::string line = format_time_line(c.time);
    EXPECT_EQ(line, c.line) << c.time.zone_name;
    EXPECT_LE(line.size(), kLongestTimeLine);
  }
}

TEST(ListDate, MonthDayAndTheWholeYear) {
  platform::LocalTime time = at(3, 9, "EST");
  EXPECT_EQ(format_list_date(time), "09/30/2026");
  time.year = 1980;
  time.month = 1;
  time.day = 2;
  EXPECT_EQ(format_list_date(time), "01/02/1980");
}

}  // namespace
