/*
 * Reads a date in two steps. fields_of splits the text into three numbers and reports their
 * separator; calendar_date_of_written then uses the digit counts and the separator to tell year,
 * month and day apart. The calendar check comes last, on the full year, since whether 29 February
 * exists depends on it.
 */
#include "maintenance/descriptions/written_date.h"

#include <array>
#include <cstddef>

#include "maintenance/common/calendar.h"

namespace {

constexpr int kFirstTwoDigitYearOf1900s = 80;

// The digit count is kept beside the value because the value alone cannot tell "0095" from "95".
struct Field {
  int value = -1;
  std::size_t digits = 0;
};

/// The three numbers between the separators, which must all be the same one of '-',
/// '/' and '.'; nothing for any other text.
std::optional<std::array<Field, 3>> fields_of(std::string_view text, char& separator) {
  std::array<Field, 3> fields;
  std::size_t field = 0;
  separator = '\0';
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      Field& f = fields[field];
      // Refusing a fifth digit also keeps the value at 9999 or below.
      if (f.digits == 4) return std::nullopt;
      f.value = (f.digits == 0 ? 0 : f.value * 10) + (c - '0');
      ++f.digits;
      continue;
    }
    if (c != '-' && c != '/' && c != '.') return std::nullopt;
    if (separator != '\0' && c != separator) return std::nullopt;
    separator = c;
    // Refuses a separator with no number before it, and a third separator, before the index could
    // run past the array.
    if (fields[field].digits == 0 || ++field == fields.size()) return std::nullopt;
  }
  if (field != 2 || fields[2].digits == 0) return std::nullopt;
  return fields;
}

int full_year(const Field& year) {
  if (year.digits == 4) return year.value;
  if (year.digits != 2) return -1;
  // 80 becomes 1980 and 79 becomes 2079.
  return year.value >= kFirstTwoDigitYearOf1900s ? 1900 + year.value : 2000 + year.value;
}

}  // namespace

std::optional<std::string> calendar_date_of_written(std::string_view written) {
  char separator = '\0';
  const std::optional<std::array<Field, 3>> fields = fields_of(written, separator);
  if (!fields) return std::nullopt;
  const auto& [first, second, third] = *fields;
  int year = 0;
  int month = 0;
  int day = 0;
  if (first.digits == 4) {
    if (second.digits > 2 || third.digits > 2) return std::nullopt;
    year = first.value;
    month = second.value;
    day = third.value;
  } else {
    if (first.digits > 2 || second.digits > 2) return std::nullopt;
    year = full_year(third);
    // "23.08.94" and "08/23/94" both give 1994-08-23.
    month = separator == '.' ? second.value : first.value;
    day = separator == '.' ? first.value : second.value;
  }
  if (!is_calendar_date(year, month, day)) return std::nullopt;
  return iso_date(year, month, day);
}
