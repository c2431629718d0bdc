#include "platform/clock.h"

#include <climits>
#include <cstdlib>
#include <ctime>

namespace platform {

std::int64_t current_unix_time() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::optional<std::string> tz_environment() {
  const char* value = std::getenv("TZ");
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

LocalTime system_local_time(std::int64_t unix_time) {
  // localtime_r reads TZ only once per process; tzset reads it afresh, so every list
  // follows the environment as it stands when the list is begun.
  tzset();
  return system_local_time_as_read(unix_time);
}

LocalTime system_local_time_as_read(std::int64_t unix_time) {
  const auto when = static_cast<std::time_t>(unix_time);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr || local.tm_year > INT_MAX - 1900) return to_local_time(unix_time, TimeZoneRule{"UTC", 0, ""});
  LocalTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  result.second = local.tm_sec;
  result.weekday = local.tm_wday;
  result.zone_name = local.tm_zone != nullptr ? local.tm_zone : "";
  return result;
}

}  // namespace platform
