#pragma once
// Rows that the walk's readers write side by side: the new files' pages, whose pagers
// need the count of all new files, known only after the last area. Each reader writes
// its area's rows in pieces into one scratch file (platform/staged_pages.h), each piece
// at a place of its own, as it formats them; the thread that delivers the areas in
// their order then adds each piece to the end of one stream of rows, and the pages are
// read out of that stream. So the bytes cross no thread in memory, and memory holds no
// more than the pieces being formatted, however many new files there are.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/file_descriptor.h"

namespace web {

class RowPieces {
 public:
  using ScratchFile = std::function<platform::FileDescriptor()>;

  /// Writes into a file from `scratch`, made when the first piece comes.
  explicit RowPieces(ScratchFile scratch);

  /// Writes `bytes` as a piece of its own, on any thread; where it lies in the file, or
  /// none when the file could not be made or written (failed() then).
  std::optional<std::uint64_t> write(std::string_view bytes);
  /// Adds the piece of `size` bytes written at `place` to the end of the stream. One
  /// thread at a time, while nothing is read.
  void add(std::uint64_t place, std::uint64_t size);
  /// The bytes of the stream.
  std::uint64_t size() const { return size_; }
  /// Hands the stream's bytes from `from` to `to` to `sink`, in pieces, in order. False
  /// when the file could not be read. Several threads may read at once.
  bool read(std::uint64_t from, std::uint64_t to, const std::function<void(std::string_view)>& sink) const;
  /// True once a piece could not be written.
  bool failed() const { return failed_; }
  /// Gives the file back; the stream is empty.
  void release();

 private:
  struct Piece {
    std::uint64_t start;  // in the stream
    std::uint64_t place;  // in the file
    std::uint64_t size;
  };

  ScratchFile scratch_;
  std::once_flag made_;
  platform::FileDescriptor file_;
  std::atomic<std::uint64_t> end_{0};  // of the file's pieces
  std::atomic<bool> failed_{false};
  std::vector<Piece> pieces_;          // in the stream's order
  std::uint64_t size_ = 0;
};

}  // namespace web
