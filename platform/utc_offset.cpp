#include "platform/utc_offset.h"

namespace platform {
namespace {

/// Days from 1970-01-01 to the date in the proleptic Gregorian calendar.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto year_of_era = static_cast<unsigned>(year - era * 400);
  const unsigned day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + static_cast<std::int64_t>(day_of_era) - 719468;
}

}  // namespace

std::int64_t utc_offset_seconds(const LocalTime& local, std::int64_t unix_time) {
  const std::int64_t as_if_utc =
      days_from_civil(local.year, static_cast<unsigned>(local.month), static_cast<unsigned>(local.day)) * 86400 +
      local.hour * 3600 + local.minute * 60 + local.second;
  return as_if_utc - unix_time;
}

}  // namespace platform
