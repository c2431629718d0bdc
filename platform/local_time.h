#pragma once
// The board's local time: the time line of a list and the times of the web site.
//
// A TZ of the board's own form, "three letters, the hours west of UTC (a whole number,
// optionally signed), optionally three letters naming summer time" (EST5EDT, MST7MDT,
// GMT0BST, UTC0), keeps the rule that old boards' settings rely on, computed here and
// independent of the C library: summer time follows the present United States rule,
// from the second Sunday of March at 02:00 standard time to the first Sunday of
// November at 02:00 summer time. Without TZ, or with a TZ of any other form
// (Europe/Berlin, CET-1CEST,M3.5.0,M10.5.0/3), the system's zone rules decide, as the
// C library reads them (platform/clock.h), with the zone's own abbreviation.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct TimeZoneRule {
  std::string standard_name;  // three letters
  int hours_west = 0;
  std::string summer_name;    // empty: no summer time
};

/// The rule that a TZ value of the board's own form gives; none for an absent value or
/// one of any other form.
std::optional<TimeZoneRule> parse_time_zone(const std::optional<std::string>& tz);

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

/// Days since 1970-01-01 of a date of the proleptic Gregorian calendar (eras of 400
/// years; before 1970 below 0).
std::int64_t days_from_civil(std::int64_t year, int month, int day);

/// The local time of `unix_time` (seconds since 1970 UTC) under `rule`.
LocalTime to_local_time(std::int64_t unix_time, const TimeZoneRule& rule);

/// The local time of an instant under the system's zone rules.
using SystemZone = std::function<LocalTime(std::int64_t)>;

/// The board's local time of `unix_time`: under the board's own rule when `tz` has its
/// form, otherwise as `system_zone` gives it (platform::system_local_time on the host).
LocalTime board_local_time(std::int64_t unix_time, const std::optional<std::string>& tz,
                           const SystemZone& system_zone);

/// English names, whatever the locale.
std::string_view weekday_name(int weekday);  // 0 = Sunday
std::string_view month_name(int month);      // 1 = January

}  // namespace platform
