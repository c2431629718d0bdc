#pragma once
// How far a local time is from UTC, worked out from the local time itself and the
// instant it shows, so that it holds for every way of reckoning local time (the
// board's own rule or the system's zones, local_time.h) without asking either.
#include <cstdint>

#include "platform/local_time.h"

namespace platform {

/// The offset of `local`, the local time of `unix_time`, from UTC in seconds: east
/// of UTC above 0 (UTC-05:00 is -18000).
std::int64_t utc_offset_seconds(const LocalTime& local, std::int64_t unix_time);

}  // namespace platform
