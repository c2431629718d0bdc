/*
 * Checks dates and clock times and converts between text and seconds since 1970. parse_iso_date is
 * the gate for text: parse_local_time passes it before reading any digits, while utc_moment and
 * noon_utc rely on a date already in that form. Both ways to seconds fill the same calendar_tm and
 * then part: timegm reads the fields as UTC, mktime as local time.
 */
#include "maintenance/common/calendar.h"

#include <cstdio>
#include <ctime>

namespace {

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

/// The number that the digits of `text` from `first` to `first + count` spell; -1 when
/// one of them is no digit.
int digits(std::string_view text, std::size_t first, std::size_t count) {
  int value = 0;
  for (std::size_t i = first; i < first + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

std::tm calendar_tm(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  // A negative value leaves it to mktime to find out whether summer time holds at that moment.
  fields.tm_isdst = -1;
  return fields;
}

}  // namespace

bool is_calendar_date(int year, int month, int day) {
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  // 2000 is a leap year and 1900 is not, so February 29 passes for the first only.
  return day <= (month == 2 && is_leap_year(year) ? 29 : kDays[month - 1]);
}

std::string iso_date(int year, int month, int day) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return text;
}

std::optional<std::string> parse_iso_date(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const int year = digits(text, 0, 4);
  const int month = digits(text, 5, 2);
  const int day = digits(text, 8, 2);
  // A part with a non-digit arrives as -1 and fails the range check here, so it needs no test of
  // its own.
  if (!is_calendar_date(year, month, day)) return std::nullopt;
  return std::string(text);
}

std::int64_t utc_moment(std::string_view iso, int hour, int minute, int second) {
  std::tm fields = calendar_tm(digits(iso, 0, 4), digits(iso, 5, 2), digits(iso, 8, 2), hour, minute, second);
  fields.tm_isdst = 0;
  return static_cast<std::int64_t>(timegm(&fields));
}

std::int64_t noon_utc(std::string_view iso) { return utc_moment(iso, 12, 0, 0); }

std::optional<std::int64_t> parse_local_time(std::string_view text) {
  if (!parse_iso_date(text.substr(0, 10))) return std::nullopt;
  int hour = 0;
  int minute = 0;
  int second = 0;
  // substr(10) would throw on a shorter text; the date check above has made sure of ten
  // characters.
  const std::string_view time = text.substr(10);
  if (!time.empty()) {
    // Six characters are THH:MM and nine THH:MM:SS; without a time the moment is midnight.
    if ((time.size() != 6 && time.size() != 9) || time[0] != 'T' || time[3] != ':') return std::nullopt;
    hour = digits(time, 1, 2);
    minute = digits(time, 4, 2);
    if (time.size() == 9) {
      if (time[6] != ':') return std::nullopt;
      second = digits(time, 7, 2);
    }
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return std::nullopt;
  }
  std::tm fields = calendar_tm(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2), hour, minute, second);
  const std::time_t when = std::mktime(&fields);
  if (when == static_cast<std::time_t>(-1)) return std::nullopt;
  // mktime moves a time that the clock skips (the hour lost to summer time) to one it
  // shows; such a time names no moment.
  if (fields.tm_hour != hour || fields.tm_min != minute || fields.tm_sec != second) return std::nullopt;
  return static_cast<std::int64_t>(when);
}

std::string local_date_time(std::int64_t seconds_since_1970) {
  const std::time_t when = static_cast<std::time_t>(seconds_since_1970);
  std::tm local{};
  // Fails when the year does not fit the fields, so a huge number shows as "?".
  if (localtime_r(&when, &local) == nullptr) return "?";
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  return text;
}
