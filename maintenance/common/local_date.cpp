/*
 * Converts a time to a local date text, and keeps the latest answer so that a run of equal times
 * is converted once.
 */
#include "maintenance/common/local_date.h"

#include <ctime>

namespace {

void append_digits(std::string& out, int value, int width) {
  char digits[16];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 16);
  while (n < width) digits[n++] = '0';
  while (n > 0) out += digits[--n];
}

}  // namespace

std::string local_date(std::int64_t seconds_since_1970) {
  const std::time_t when = static_cast<std::time_t>(seconds_since_1970);
  std::tm local{};
  // append_digits writes no minus sign, so a year below 0 takes the fixed date too.
  if (localtime_r(&when, &local) == nullptr || local.tm_year + 1900 < 0) return "1980-01-01";
  std::string text;
  text.reserve(10);
  append_digits(text, local.tm_year + 1900, 4);
  text += '-';
  append_digits(text, local.tm_mon + 1, 2);
  text += '-';
  append_digits(text, local.tm_mday, 2);
  return text;
}

const std::string& LocalDates::of(std::int64_t seconds_since_1970) {
  // An empty date_ means that nothing is kept yet; without this test a first call for time 0 would
  // match the initial seconds_ and give an empty text.
  if (date_.empty() || seconds_since_1970 != seconds_) {
    date_ = local_date(seconds_since_1970);
    seconds_ = seconds_since_1970;
  }
  return date_;
}
