/*
 * Puts an already converted local time into the fixed English wording and padded numbers of the
 * lists.
 */
#include "lists/time_line.h"

#include "lists/column_format.h"

std::string format_time_line(const platform::LocalTime& time) {
  std::string head = "        at ";
  append_zero_padded(head, time.minute, 2);
  head += " minutes after ";
  append_zero_padded(head, time.hour, 2);
  head += " o'clock (";
  // Built before the zone name is placed, because its length decides how much of the name fits.
  std::string tail = ")  ";
  tail += platform::weekday_name(time.weekday);
  tail += ", ";
  tail += platform::month_name(time.month);
  tail += ' ';
  append_zero_padded(tail, time.day, 2);
  tail += ' ';
  append_zero_padded(tail, time.year, 4);
  tail += '\n';
  const std::size_t fixed = head.size() + tail.size();
  // Wednesday and September make `fixed` 72, leaving 7; the comparison keeps the unsigned
  // subtraction from wrapping.
  const std::size_t room = fixed < kLongestTimeLine ? kLongestTimeLine - fixed : 0;
  return head + time.zone_name.substr(0, room) + tail;
}

// Takes the day as `time` holds it, with no zone conversion.
std::string format_list_date(const platform::LocalTime& time) {
  std::string date;
  append_zero_padded(date, time.month, 2);
  date += '/';
  append_zero_padded(date, time.day, 2);
  date += '/';
  append_zero_padded(date, time.year, 4);
  return date;
}
