#include "testing/thread_count.h"

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace test_threads {
namespace {

namespace fs = std::filesystem;

constexpr int kTries = 5000;  // of 1 ms each
constexpr std::chrono::milliseconds kPause(1);

/// Whether the task in `task` (a directory of /proc/self/task) has ended or is ending:
/// gone, dead or a zombie, or without the process's memory, which a thread leaves on
/// its way out (its virtual size, field 23 of its stat line, is then 0).
bool ended(const fs::path& task) {
  std::ifstream in(task / "stat");
  const std::string stat{std::istreambuf_iterator<char>(in), {}};
  const std::size_t name_end = stat.rfind(')');  // the name may hold blanks and parentheses
  if (name_end == std::string::npos) return true;
  std::istringstream fields(stat.substr(name_end + 1));
  std::string state;
  std::string field;
  fields >> state;                                                // field 3
  for (int number = 4; number <= 23; ++number) fields >> field;  // on to the virtual size
  return !fields || state == "Z" || state == "X" || state == "x" || field == "0";
}

std::size_t count_running() {
  std::size_t running = 0;
  std::error_code error;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", error)) {
    if (!ended(task.path())) ++running;
  }
  return running;
}

}  // namespace

std::size_t running_threads() {
  std::atomic<pid_t> started{0};
  std::thread([&started] { started = gettid(); }).join();
  const fs::path task = "/proc/self/task/" + std::to_string(started.load());
  for (int i = 0; i < kTries && !ended(task); ++i) std::this_thread::sleep_for(kPause);
  return count_running();
}

std::size_t running_threads_once(std::size_t expected) {
  std::size_t running = count_running();
  for (int i = 0; i < kTries && running != expected; ++i) {
    std::this_thread::sleep_for(kPause);
    running = count_running();
  }
  return running;
}

}  // namespace test_threads
