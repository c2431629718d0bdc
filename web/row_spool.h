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
  std::uint64_t spilled_ = 0;
  bool failed_ = false;
};

}  // namespace web
