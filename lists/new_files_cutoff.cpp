/*
 * Multiplies and subtracts as unsigned, where overflow wraps instead of being undefined.
 */
#include "lists/new_files_cutoff.h"

std::uint32_t new_files_cutoff(std::uint32_t start_time, std::int32_t new_days) {
  const std::uint32_t seconds = static_cast<std::uint32_t>(new_days) * 86400u;
  return start_time - seconds;
}
