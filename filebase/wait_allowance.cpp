#include "filebase/wait_allowance.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <limits>

namespace {

// The steps of one wait, in milliseconds; the last one repeats. Short at first, since
// most writers hold the base for a moment only, then long enough not to spin.
constexpr std::array<int, 12> kSteps = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};

int whole_milliseconds(std::chrono::milliseconds wait) {
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, std::numeric_limits<int>::max()));
}

}  // namespace

WaitAllowance::WaitAllowance(std::chrono::milliseconds total)
    : total_ms_(whole_milliseconds(total)), left_ms_(total_ms_) {}

void WaitAllowance::serve(sqlite3* database) { sqlite3_busy_handler(database, &WaitAllowance::wait_a_step, this); }

void WaitAllowance::refuse(sqlite3* database) { sqlite3_busy_handler(database, nullptr, nullptr); }

void WaitAllowance::hand_over(sqlite3* database) const { sqlite3_busy_timeout(database, left_ms_); }

int WaitAllowance::wait_a_step(void* allowance, int count) {
  auto& self = *static_cast<WaitAllowance*>(allowance);
  if (self.left_ms_ <= 0) return 0;  // give up: the statement fails with SQLITE_BUSY
  if (self.stopped_ != nullptr && self.stopped_()) return 0;
  const int step = std::min(self.left_ms_, kSteps[std::min<std::size_t>(static_cast<std::size_t>(count), kSteps.size() - 1)]);
  sqlite3_sleep(step);
  self.left_ms_ -= step;
  return 1;  // try again
}
