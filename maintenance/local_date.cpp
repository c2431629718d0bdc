/*
 * Formats a Unix time as a YYYY-MM-DD date in local time, or gives 1980-01-01 when localtime_r
 * cannot convert it.
 */
#include "maintenance/local_date.h"

#include <cstdio>
#include <ctime>

std::string local_date(std::int64_t seconds_since_1970) {
  const std::time_t when = static_cast<std::time_t>(seconds_since_1970);
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return "1980-01-01";
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
  return text;
}
