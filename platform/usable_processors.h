#pragma once
// How many processors this process may run on.
#include <sched.h>

namespace platform {

/// The processors in the process's affinity mask (taskset, a container's cpuset), at
/// least 1; 1 when the mask cannot be read.
inline int usable_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int count = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return count > 0 ? count : 1;
}

}  // namespace platform
