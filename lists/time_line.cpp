#include "lists/time_line.h"

#include "lists/column_format.h"

std::string format_time_line(const platform::LocalTime& time) {
  std::string line = "        at ";
  append_zero_padded(line, time.minute, 2);
  line += " minutes after ";
  append_zero_padded(line, time.hour, 2);
  line += " o'clock (";
  line += time.zone_name;
  line += ")  ";
  line += platform::weekday_name(time.weekday);
  line += ", ";
  line += platform::month_name(time.month);
  line += ' ';
  append_zero_padded(line, time.day, 2);
  line += ' ';
  append_zero_padded(line, time.year, 4);
  line += '\n';
  return line;
}
