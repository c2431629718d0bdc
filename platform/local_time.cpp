// Local time under the board's time-zone rule.
//
// The board's own form of a TZ value is
//     LLL [+|-] H[H...] [LLL]
// where each L is an ASCII letter (exactly three of them per name) and H a decimal digit;
// the hours lie west of UTC and are at most 24, as in the POSIX form. Any other value
// is left to the system's zone rules. With a summer-time name, summer time (one hour
// ahead) is in force from the second Sunday of March at 02:00 standard time to the
// first Sunday of November at 02:00 summer time, the transitions taken in the zone's
// own local time.
//
// Civil dates come from a day count by the proleptic Gregorian calendar, so any 64-bit
// time works; times so far out that their year does not fit an int are taken as the
// nearest time that does.
#include "platform/local_time.h"

#include <array>

namespace platform {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr int kMaxHoursWest = 24;
// About 2.1 thousand million years either side of 1970: every year in range fits an int.
constexpr std::int64_t kTimeLimit = 67'000'000'000'000'000;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool is_zone_name(std::string_view text) {
  return text.size() == 3 && is_ascii_letter(text[0]) && is_ascii_letter(text[1]) &&
         is_ascii_letter(text[2]);
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

struct CivilDate {
  std::int64_t year;
  int month;  // 1 to 12
  int day;    // 1 to 31
};

}  // namespace

std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = floor_div(year, 400);
  const std::int64_t year_of_era = year - era * 400;                       // 0 to 399
  const int shifted_month = month > 2 ? month - 3 : month + 9;             // March = 0
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;  // 0 to 365
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;  // 0 to 146096
  return era * 146097 + day_of_era - 719468;
}

namespace {

CivilDate civil_from_days(std::int64_t days) {
  days += 719468;
  const std::int64_t era = floor_div(days, 146097);
  const std::int64_t day_of_era = days - era * 146097;  // 0 to 146096
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);  // 0 to 365
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;            // March = 0
  const int day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const int month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, month, day};
}

// 0 = Sunday; 1970-01-01 was a Thursday.
int weekday_from_days(std::int64_t days) {
  const std::int64_t w = (days + 4) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

// Day of the month of the n-th Sunday (n from 1) of a month.
int nth_sunday(std::int64_t year, int month, int n) {
  const int first_weekday = weekday_from_days(days_from_civil(year, month, 1));
  return 1 + (7 - first_weekday) % 7 + 7 * (n - 1);
}

bool summer_time_in_force(std::int64_t unix_time, std::int64_t year, int hours_west) {
  const std::int64_t west = hours_west * kSecondsPerHour;
  // 02:00 standard time, second Sunday of March.
  const std::int64_t begins =
      days_from_civil(year, 3, nth_sunday(year, 3, 2)) * kSecondsPerDay + 2 * kSecondsPerHour + west;
  // 02:00 summer time (01:00 standard time), first Sunday of November.
  const std::int64_t ends =
      days_from_civil(year, 11, nth_sunday(year, 11, 1)) * kSecondsPerDay + 1 * kSecondsPerHour + west;
  return unix_time >= begins && unix_time < ends;
}

}  // namespace

std::optional<TimeZoneRule> parse_time_zone(const std::optional<std::string>& tz) {
  if (!tz) return std::nullopt;
  const std::string_view text(*tz);
  if (text.size() < 4 || !is_zone_name(text.substr(0, 3))) return std::nullopt;

  std::size_t pos = 3;
  bool negative = false;
  if (text[pos] == '+' || text[pos] == '-') {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t digits_begin = pos;
  int hours = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    hours = hours * 10 + (text[pos] - '0');
    if (hours > kMaxHoursWest) return std::nullopt;
    ++pos;
  }
  if (pos == digits_begin) return std::nullopt;

  const std::string_view rest = text.substr(pos);
  if (!rest.empty() && !is_zone_name(rest)) return std::nullopt;
  return TimeZoneRule{std::string(text.substr(0, 3)), negative ? -hours : hours,
                      std::string(rest)};
}

LocalTime to_local_time(std::int64_t unix_time, const TimeZoneRule& rule) {
  if (unix_time > kTimeLimit) unix_time = kTimeLimit;
  if (unix_time < -kTimeLimit) unix_time = -kTimeLimit;

  std::int64_t local = unix_time - rule.hours_west * kSecondsPerHour;
  std::string_view zone = rule.standard_name;
  if (!rule.summer_name.empty()) {
    const std::int64_t standard_year = civil_from_days(floor_div(local, kSecondsPerDay)).year;
    if (summer_time_in_force(unix_time, standard_year, rule.hours_west)) {
      local += kSecondsPerHour;
      zone = rule.summer_name;
    }
  }

  const std::int64_t days = floor_div(local, kSecondsPerDay);
  const auto second_of_day = static_cast<int>(local - days * kSecondsPerDay);
  const CivilDate date = civil_from_days(days);

  LocalTime result;
  result.year = static_cast<int>(date.year);
  result.month = date.month;
  result.day = date.day;
  result.hour = second_of_day / 3600;
  result.minute = second_of_day / 60 % 60;
  result.second = second_of_day % 60;
  result.weekday = weekday_from_days(days);
  result.zone_name = std::string(zone);
  return result;
}

LocalTime board_local_time(std::int64_t unix_time, const std::optional<std::string>& tz,
                           const SystemZone& system_zone) {
  if (const std::optional<TimeZoneRule> rule = parse_time_zone(tz)) return to_local_time(unix_time, *rule);
  return system_zone(unix_time);
}

std::string_view weekday_name(int weekday) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  if (weekday < 0 || weekday >= 7) return {};
  return kNames[static_cast<std::size_t>(weekday)];
}

std::string_view month_name(int month) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return {};
  return kNames[static_cast<std::size_t>(month - 1)];
}

}  // namespace platform
