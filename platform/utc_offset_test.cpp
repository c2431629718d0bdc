/*
 * Checks the offset for local times that to_local_time() derives from a rule, and for local times
 * written out by hand, which need no rule at all.
 */
#include "platform/utc_offset.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

LocalTime local(int year, int month, int day, int hour, int minute, int second) {
  LocalTime time;
  time.year = year;
  time.month = month;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  return time;
}

TEST(UtcOffset, OfTheBoardsOwnRule) {
  // The number counts hours west of UTC, the reverse of the offset's sign: 5 gives -18000 and -1
  // gives 3600.
  const TimeZoneRule eastern{"EST", 5, "EDT"};
  const TimeZoneRule central_europe{"MEZ", -1, ""};
  const TimeZoneRule utc{"UTC", 0, ""};
  const struct {
    std::int64_t unix_time;
    const TimeZoneRule& rule;
    std::int64_t offset;
  } cases[] = {
      {1798000000, eastern, -5 * 3600},     // 2026-12-23: standard time
      {1783000000, eastern, -4 * 3600},     // 2026-07-02: summer time
      {1798000000, central_europe, 3600},
      {1798000000, utc, 0},
      {0, eastern, -5 * 3600},              // a local time before 1970
      {4102444800, eastern, -5 * 3600},     // 2100-01-01
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utc_offset_seconds(to_local_time(c.unix_time, c.rule), c.unix_time), c.offset) << c.unix_time;
  }
}

TEST(UtcOffset, OfAnyLocalTime) {
  // As a system zone may give them: quarters of an hour, far east, a leap day, 1969.
  EXPECT_EQ(utc_offset_seconds(local(2026, 12, 23, 10, 11, 40), 1798000000), 5 * 3600 + 45 * 60);   // Asia/Kathmandu
  // The instant is 04:26:40 UTC, so 18:26:40 on the same date is 14 hours ahead.
  EXPECT_EQ(utc_offset_seconds(local(2026, 12, 23, 18, 26, 40), 1798000000), 14 * 3600);            // Pacific/Kiritimati
  EXPECT_EQ(utc_offset_seconds(local(2024, 2, 29, 0, 0, 0), 1709164800), 0);
  // The day before the epoch counts as -86400 and 19:00 adds 68400, leaving -18000.
  EXPECT_EQ(utc_offset_seconds(local(1969, 12, 31, 19, 0, 0), 0), -5 * 3600);
}

}  // namespace
}  // namespace platform
