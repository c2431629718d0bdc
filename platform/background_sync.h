#pragma once
// An fdatasync of a file on a thread of its own, one at a time, while the file is
// still being written. A list of a big base runs to hundreds of megabytes, and it must
// be on disk before it is put in place; its writer asks for one of these after each
// chunk whose disk writes it has started, so that the disk's own cache, which only a
// sync flushes, is emptied along the way instead of all at once in the final fsync (on
// a virtual disk that flush took 0.2 to 0.4 seconds for a 300 MB list). The final
// fsync stays and covers everything.
#include <atomic>
#include <thread>

namespace platform {

class BackgroundSync {
 public:
  BackgroundSync() = default;
  BackgroundSync(const BackgroundSync&) = delete;
  BackgroundSync& operator=(const BackgroundSync&) = delete;
  ~BackgroundSync() { collect(true); }

  /// Starts an fdatasync of `fd` (kept open until collect() has waited for it) unless
  /// one is under way. Where no thread can be had nothing happens: the final fsync
  /// does the work.
  void start(int fd);

  /// Takes the result of a sync that has ended, or with `wait` of the one under way
  /// once it ends. False when it failed: it has taken the error, which the final
  /// fsync would no longer report, so the file is not sound.
  bool collect(bool wait);

 private:
  std::thread thread_;
  std::atomic<bool> done_{false};
  int result_ = 0;
  bool pending_ = false;
};

}  // namespace platform
