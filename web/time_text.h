#pragma once
// Times as the pages show them: a <time> element whose datetime attribute is the local
// time with its distance from UTC ("2026-12-22T23:26-05:00"), and whose text is the
// local time with the zone's abbreviation.
#include <cstdint>
#include <string>

#include "platform/local_time.h"

namespace web {

enum class TimeForm {
  full,   // "Tuesday, 2026-12-22, 23:26 (EST)"
  short_, // "2026-12-22 23:26 (EST)"
  date,   // "2026-12-22"
};

/// Appends the <time> element of `local`, the local time of the instant `unix_time`.
void append_time(std::string& out, const platform::LocalTime& local, std::int64_t unix_time, TimeForm form);

}  // namespace web
