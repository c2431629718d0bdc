#pragma once
#include <cstddef>
#include <string>

#include "platform/local_time.h"

/// The longest time line, its line end included (a line buffer of 80 bytes).
inline constexpr std::size_t kLongestTimeLine = 79;

/// The last line of a list, naming the local time at which it was begun:
/// "        at %M minutes after %H o'clock (%Z)  %A, %B %d %Y\n" with English names.
/// A zone name that would make the line longer than kLongestTimeLine is cut to fit
/// (the three-letter names of the board's own rule always fit; a TZ of the system's
/// form can name a zone of any length).
std::string format_time_line(const platform::LocalTime& time);

/// The day of `time` as the lists show dates: "MM/DD/YYYY".
std::string format_list_date(const platform::LocalTime& time);
