#pragma once
#include <cstdint>
#include <ostream>

/// The cut-off time of the new-files list: the start time minus `new_days` days, in
/// 32-bit arithmetic that wraps around modulo 2^32 whatever the size or sign of days.
std::uint32_t new_files_cutoff(std::uint32_t start_time, std::int32_t new_days);

/// One run of the list generator with the given command line; console messages go to
/// `console`. Returns the exit status.
int run_zentrova(int argc, const char* const* argv, std::ostream& console);
