/*
 * Counts the local date and time as if they were UTC, then subtracts the true instant.
 */
#include "platform/utc_offset.h"

namespace platform {

std::int64_t utc_offset_seconds(const LocalTime& local, std::int64_t unix_time) {
  const std::int64_t as_if_utc = days_from_civil(local.year, local.month, local.day) * 86400 +
                                 local.hour * 3600 + local.minute * 60 + local.second;
  return as_if_utc - unix_time;
}

}  // namespace platform
