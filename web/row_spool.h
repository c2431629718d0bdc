#pragma once
// The rows of pages that cannot be written yet: an area's pages, whose pagers need the
// area's page count, which is known only after its last file; the new files' pages,
// likewise. The rows are held in memory up to a bound, and beyond it in an unnamed
// scratch file (platform/staged_pages.h), so that memory stays bounded however big an
// area is; once the count is known each page is made of its rows, read back in order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace web {

class RowSpool {
 public:
  using ScratchFile = std::function<platform::FileDescriptor()>;

  /// Holds up to `memory_bound` bytes in memory, the rest in a file from `scratch`.
  RowSpool(ScratchFile scratch, std::size_t memory_bound);

  void append(std::string_view bytes);
  /// Appends `size` bytes that `fill(char* at)` writes in place; the bytes as appended,
  /// valid until the spool changes again.
  template <typename Fill>
  std::string_view append_made(std::size_t size, Fill&& fill);
  /// The bytes appended since the spool began, or since clear().
  std::uint64_t size() const { return spilled_ + held_.size(); }
  /// Hands the bytes from `from` to `to` to `sink`, in pieces, in order. False when the
  /// scratch file could not be made, written or read. Several threads may read at once
  /// while nothing is appended.
  bool read(std::uint64_t from, std::uint64_t to, const std::function<void(std::string_view)>& sink) const;
  /// True once the scratch file could not be made or written.
  bool failed() const { return failed_; }
  /// Empties the spool.
  void clear();
  /// Empties it and gives its memory and its scratch file back.
  void release();

 private:
  void spill(std::string_view bytes);

  ScratchFile scratch_;
  std::size_t memory_bound_;
  platform::FileDescriptor file_;
  std::string held_;         // the bytes from spilled_ on
  std::string made_;         // bytes of append_made() that do not go straight into held_
  std::uint64_t spilled_ = 0;
  bool failed_ = false;
};

// --- implementation ---

template <typename Fill>
std::string_view RowSpool::append_made(std::size_t size, Fill&& fill) {
  if (held_.size() + size > memory_bound_ || held_.capacity() < memory_bound_) {
    // As append() would: made aside, then appended.
    made_.resize(size);
    fill(made_.data());
    append(made_);
    return made_;
  }
  const std::size_t at = held_.size();
  held_.resize(at + size);
  fill(held_.data() + at);
  return std::string_view(held_).substr(at);
}

}  // namespace web
