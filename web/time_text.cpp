/*
 * Builds a <time> element in one pass, writing the same local date and clock twice: for programs
 * in the attribute, then for readers in the form asked for.
 */
#include "web/time_text.h"

#include <cstdlib>

#include "platform/utc_offset.h"
#include "web/html_text.h"

namespace web {
namespace {

// Keeps the last two decimal digits: 7 gives "07", 105 gives "05". The value must not be negative.
void append_two_digits(std::string& out, long value) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

void append_date(std::string& out, const platform::LocalTime& local) {
  out += std::to_string(local.year);
  out += '-';
  append_two_digits(out, local.month);
  out += '-';
  append_two_digits(out, local.day);
}

void append_clock(std::string& out, const platform::LocalTime& local) {
  append_two_digits(out, local.hour);
  out += ':';
  append_two_digits(out, local.minute);
}

}  // namespace

void append_time(std::string& out, const platform::LocalTime& local, std::int64_t unix_time, TimeForm form) {
  const std::int64_t offset = platform::utc_offset_seconds(local, unix_time);
  // The sign is written apart, so the division works on the magnitude: -18000 seconds give 300
  // minutes, shown as -05:00. Seconds beyond a whole minute are dropped.
  const std::int64_t minutes = std::llabs(offset) / 60;
  out += "<time datetime=\"";
  append_date(out, local);
  out += 'T';
  append_clock(out, local);
  out += offset < 0 ? '-' : '+';
  append_two_digits(out, static_cast<long>(minutes / 60 % 100));
  out += ':';
  append_two_digits(out, static_cast<long>(minutes % 60));
  out += "\">";
  if (form == TimeForm::full) {
    out += platform::weekday_name(local.weekday);
    out += ", ";
  }
  append_date(out, local);
  if (form != TimeForm::date) {
    out += form == TimeForm::full ? ", " : " ";
    append_clock(out, local);
    out += " (";
    // A zone's abbreviation may hold angle brackets, such as <+0545>, which would otherwise read
    // as a tag.
    append_html_text(out, local.zone_name, CodePage::cp437);
    out += ')';
  }
  out += "</time>";
}

}  // namespace web
