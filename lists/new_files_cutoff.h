#pragma once
// The cut-off of the new-files list, shared by the list generator and the settings
// check of the maintenance program.
#include <cstdint>

/// The cut-off time of the new-files list: the start time minus `new_days` days, in
/// 32-bit arithmetic that wraps around modulo 2^32 whatever the size or sign of days.
std::uint32_t new_files_cutoff(std::uint32_t start_time, std::int32_t new_days);
