#pragma once
// Dates and times as the operator writes them and as the base stores them:
//   - a file date is 'YYYY-MM-DD', a date of the Gregorian calendar;
//   - a time given on the command line is local time under TZ, as the C library
//     reckons it, and stored as seconds since 1970-01-01 UTC.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Whether year, month and day name a day of the calendar (year 1 to 9999).
bool is_calendar_date(int year, int month, int day);

/// 'YYYY-MM-DD' of a calendar date.
std::string iso_date(int year, int month, int day);

/// The date of a text written exactly 'YYYY-MM-DD', if it is a calendar date.
std::optional<std::string> parse_iso_date(std::string_view text);

/// A 'YYYY-MM-DD' date at hour:minute:second UTC, in seconds since 1970.
std::int64_t utc_moment(std::string_view iso, int hour, int minute, int second);

/// Noon UTC of a 'YYYY-MM-DD' date, in seconds since 1970: the upload time that stands
/// for "on that day" in every time zone of the board's callers.
std::int64_t noon_utc(std::string_view iso);

/// 'YYYY-MM-DD' or 'YYYY-MM-DDTHH:MM' or 'YYYY-MM-DDTHH:MM:SS' in local time (a date
/// alone is its midnight), in seconds since 1970; nothing when it names no time, or one
/// that the local clock skips.
std::optional<std::int64_t> parse_local_time(std::string_view text);

/// The local time of `seconds_since_1970` as 'YYYY-MM-DD HH:MM'.
std::string local_date_time(std::int64_t seconds_since_1970);
