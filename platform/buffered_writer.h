#pragma once
// Writes bytes to an open file through a buffer: the writer of the lists and of the
// web pages. Every write to the kernel is repeated after EINTR and continued after a
// short write; the first failure (ENOSPC, EFBIG, EIO, ...) is remembered, and
// whatever comes after it is dropped. A copy, when one is set, is handed every byte
// as the kernel takes it (the ZIP copy of a list), and a copy that fails fails the
// writer. So that a final sync of a long file does not
// wait for all of it at once, the disk writes of every further kWritebackChunk bytes
// are started as soon as they are handed to the kernel (sync_file_range, without
// waiting for them).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>

namespace platform {

class BufferedWriter {
 public:
  static constexpr std::uint64_t kWritebackChunk = 8 * 1024 * 1024;

  /// A writer to `fd`, which its owner keeps open while it writes (-1: a file that
  /// could not be opened, and a writer that has failed), with a buffer of
  /// `buffer_size` bytes. `after_writeback`, when given, runs each time the disk
  /// writes of a further chunk have been started.
  BufferedWriter(int fd, std::size_t buffer_size, std::function<void()> after_writeback = {});

  /// Appends `bytes` as they are.
  void write(std::string_view bytes);
  /// Appends `text` with each line feed written as CR LF.
  void write_crlf(std::string_view text);

  /// Room for `size` bytes at the end of the output, into which the caller formats
  /// directly; advance() then takes the first `used` of them (at most `size`). The
  /// room is valid until then, and nothing else may be called in between. Room larger
  /// than the buffer grows it. After a failure the room is still there, and what is
  /// placed in it is dropped.
  char* reserve(std::size_t size);
  void advance(std::size_t used) { used_ += used; }

  /// Hands everything buffered to the kernel; false once a write has failed.
  bool flush();
  /// Starts the disk writes of everything handed to the kernel so far. Only a hint:
  /// a sync still waits for all of it.
  void start_writeback();

  bool failed() const { return failed_; }
  /// A failure found elsewhere (a sync): nothing more is written.
  void fail() { failed_ = true; }

  /// From now on each run of bytes that the kernel has taken is also handed to `copy`,
  /// in order, on the writing thread; a copy that returns false fails the writer.
  using Copy = std::function<bool(std::string_view bytes)>;
  void copy_to(Copy copy) { copy_ = std::move(copy); }

 private:
  void append(const char* data, std::size_t size);
  void write_out(const char* data, std::size_t size);

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t used_ = 0;
  std::uint64_t written_ = 0;    // bytes handed to the kernel
  std::uint64_t writeback_ = 0;  // of those, the ones whose disk writes have been started
  bool failed_ = false;
  std::function<void()> after_writeback_;
  Copy copy_;
};

}  // namespace platform
