/*
 * Gathers small writes in a buffer and hands them to a file descriptor in larger pieces. write and
 * write_crlf go through append, which calls flush when the next piece does not fit; write_out
 * makes the system calls and starts writeback along the way. The first failure sets failed_, and
 * from then on writes do nothing and flush returns false. A negative descriptor counts as such a
 * failure from the start.
 */
#include "platform/buffered_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

BufferedWriter::BufferedWriter(int fd, std::size_t buffer_size, std::function<void()> after_writeback)
    : fd_(fd), buffer_(std::make_unique<char[]>(buffer_size)), capacity_(buffer_size), failed_(fd < 0),
      after_writeback_(std::move(after_writeback)) {}

void BufferedWriter::write(std::string_view bytes) {
  if (!failed_) append(bytes.data(), bytes.size());
}

void BufferedWriter::write_crlf(std::string_view text) {
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0 && !failed_) {
    const void* found = std::memchr(data, '\n', left);
    // "a", a line feed and "b" go out as "a", CR LF, "b". A carriage return already there is kept,
    // so CR LF becomes CR CR LF.
    const std::size_t run = found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : left;
    append(data, run);
    if (!found) break;
    append("\r\n", 2);
    data += run + 1;
    left -= run + 1;
  }
}

char* BufferedWriter::reserve(std::size_t size) {
  if (capacity_ - used_ < size) {
    // Must come before the buffer is replaced, which would lose the bytes waiting in it.
    flush();
    if (capacity_ < size) {
      buffer_ = std::make_unique<char[]>(size);
      capacity_ = size;
    }
  }
  return buffer_.get() + used_;
}

bool BufferedWriter::flush() {
  if (used_ > 0) write_out(buffer_.get(), used_);
  used_ = 0;
  return !failed_;
}

void BufferedWriter::start_writeback() {
  if (failed_ || written_ == writeback_) return;
  sync_file_range(fd_, static_cast<off_t>(writeback_), static_cast<off_t>(written_ - writeback_),
                  SYNC_FILE_RANGE_WRITE);
  writeback_ = written_;
  if (after_writeback_) after_writeback_();
}

void BufferedWriter::append(const char* data, std::size_t size) {
  if (used_ + size > capacity_) {
    flush();
    if (size >= capacity_) {  // a run too long for the buffer goes out directly
      write_out(data, size);
      return;
    }
  }
  std::memcpy(buffer_.get() + used_, data, size);
  used_ += size;
}

void BufferedWriter::write_out(const char* data, std::size_t size) {
  while (size > 0 && !failed_) {
    const ssize_t done = ::write(fd_, data, size);
    if (done < 0) {
      if (errno != EINTR) failed_ = true;
      continue;
    }
    // copy_ sees just the bytes that the file took, so after a partial write nothing is passed on
    // twice.
    if (copy_ && done > 0 && !copy_(std::string_view(data, static_cast<std::size_t>(done)))) failed_ = true;
    data += done;
    size -= static_cast<std::size_t>(done);
    written_ += static_cast<std::uint64_t>(done);
  }
  if (written_ - writeback_ >= kWritebackChunk) start_writeback();
}

}  // namespace platform
