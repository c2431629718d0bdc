#pragma once
#include <string>

#include "platform/local_time.h"

/// The last line of a list, naming the local time at which it was begun:
/// "        at %M minutes after %H o'clock (%Z)  %A, %B %d %Y\n" with English names.
std::string format_time_line(const platform::LocalTime& time);
