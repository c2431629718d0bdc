#pragma once
// Local time under the board's time-zone rule, independent of the C library's.
//
// TZ is "three letters, the hours west of UTC (a whole number, optionally signed),
// optionally three letters naming summer time", e.g. EST5EDT, MST7MDT, GMT0BST, UTC0.
// Anything else (or no TZ) means EST, five hours west, summer time EDT. Summer time
// follows the present United States rule: from the second Sunday of March at 02:00
// standard time to the first Sunday of November at 02:00 summer time.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct TimeZoneRule {
  std::string standard_name;  // three letters
  int hours_west = 0;
  std::string summer_name;    // empty: no summer time
};

/// The rule that a TZ value gives; an absent or malformed value gives EST5EDT.
TimeZoneRule parse_time_zone(const std::optional<std::string>& tz);

struct LocalTime {
  int year = 1970;
  int month = 1;    // 1 to 12
  int day = 1;      // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int weekday = 4;  // 0 = Sunday
  std::string zone_name;  // the standard or the summer-time name, whichever is in force
};

/// The local time of `unix_time` (seconds since 1970 UTC) under `rule`.
LocalTime to_local_time(std::int64_t unix_time, const TimeZoneRule& rule);

/// English names, whatever the locale.
std::string_view weekday_name(int weekday);  // 0 = Sunday
std::string_view month_name(int month);      // 1 = January

}  // namespace platform
