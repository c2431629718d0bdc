#pragma once
// The host's clock and time-zone setting.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/local_time.h"

namespace platform {

/// Seconds since 1970-01-01 UTC, fractions dropped.
std::int64_t current_unix_time();

/// The value of the TZ environment variable, if it is set.
std::optional<std::string> tz_environment();

/// The local time of `unix_time` under the system's zone rules, as the C library reads
/// them (tzset, localtime_r): TZ as the environment holds it now, the system's own zone
/// (/etc/localtime) when TZ is unset; the zone name is the zone's own abbreviation
/// (CET, CEST, +04). An instant that the C library cannot convert shows as UTC.
LocalTime system_local_time(std::int64_t unix_time);

/// The same without tzset: localtime_r alone, under the zone's rules as an earlier
/// system_local_time had the C library read them, for many instants of one run's
/// clock (the web site's upload times) without a look at the zone's file for each.
/// Safe on several threads at once.
LocalTime system_local_time_as_read(std::int64_t unix_time);

}  // namespace platform
