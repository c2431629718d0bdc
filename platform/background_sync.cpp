#include "platform/background_sync.h"

#include <unistd.h>

#include <system_error>

namespace platform {

void BackgroundSync::start(int fd) {
  if (pending_) return;
  done_ = false;
  try {
    thread_ = std::thread([this, fd] {
      result_ = fdatasync(fd);
      done_ = true;
    });
    pending_ = true;
  } catch (const std::system_error&) {
    // no thread to be had: the final fsync does it
  }
}

bool BackgroundSync::collect(bool wait) {
  if (!pending_ || (!wait && !done_)) return true;
  thread_.join();
  pending_ = false;
  return result_ == 0;
}

}  // namespace platform
