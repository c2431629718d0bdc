#pragma once
// Writing bytes at a place of their own in a file (pwrite until all are written).
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

/// Writes all of `bytes` into `fd` from `offset` on, however many writes that takes
/// (an interrupted one is tried again). False when a write failed or wrote nothing.
inline bool write_at(int fd, std::string_view bytes, std::uint64_t offset) {
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  auto at = static_cast<off_t>(offset);
  while (left > 0) {
    const ssize_t done = pwrite(fd, data, left, at);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    data += done;
    left -= static_cast<std::size_t>(done);
    at += done;
  }
  return true;
}

}  // namespace platform
