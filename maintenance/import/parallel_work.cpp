/*
 * Runs part 0 on the calling thread and starts a thread for each other part.
 */
#include "maintenance/import/parallel_work.h"

#include <system_error>
#include <thread>
#include <vector>

void run_in_parallel(std::size_t parts, const std::function<void(std::size_t)>& work) {
  // Without this, parts - 1 would wrap around to a huge reserve.
  if (parts == 0) return;
  std::vector<std::jthread> helpers;
  helpers.reserve(parts - 1);
  for (std::size_t part = 1; part < parts; ++part) {
    try {
      helpers.emplace_back(work, part);
    } catch (const std::system_error&) {
      work(part);
    }
  }
  work(0);
}  // the helpers are joined here
