#pragma once
// The host's clock and time-zone setting.
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

/// Seconds since 1970-01-01 UTC, fractions dropped.
std::int64_t current_unix_time();

/// The value of the TZ environment variable, if it is set.
std::optional<std::string> tz_environment();

}  // namespace platform
