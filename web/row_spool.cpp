/*
 * append() keeps the newest bytes in held_ and moves older ones to the file, where each byte lies
 * at its offset in the stream; spilled_ marks the border. read() therefore takes the file's part
 * first and the rest from held_. Once a spill fails, failed_ stays set and read() returns false,
 * since the bytes meant for the file are lost.
 */
#include "web/row_spool.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/write_at.h"

namespace web {
namespace {

constexpr std::size_t kReadPiece = 32 * 1024;

}  // namespace

RowSpool::RowSpool(ScratchFile scratch, std::size_t memory_bound)
    : scratch_(std::move(scratch)), memory_bound_(memory_bound) {}

void RowSpool::append(std::string_view bytes) {
  // Memory never holds more than its bound: what would pass it goes to the file first.
  if (held_.size() + bytes.size() > memory_bound_) {
    // With a bound of 10 and 6 bytes held, 6 more would pass it: the held ones go to the file,
    // ahead of the new ones, and spilled_ becomes 6.
    spill(held_);
    held_.clear();
    if (bytes.size() > memory_bound_) {
      spill(bytes);
      return;
    }
  }
  if (held_.capacity() < memory_bound_) held_.reserve(memory_bound_);
  held_.append(bytes);
}

void RowSpool::spill(std::string_view bytes) {
  if (failed_ || bytes.empty()) return;
  if (!file_) {
    file_ = scratch_();
    if (!file_) {
      failed_ = true;
      return;
    }
  }
  if (!platform::write_at(file_.get(), bytes, spilled_)) {
    failed_ = true;
    return;
  }
  spilled_ += bytes.size();
}

bool RowSpool::read(std::uint64_t from, std::uint64_t to, const std::function<void(std::string_view)>& sink) const {
  if (failed_) return false;
  std::string piece;
  while (from < to && from < spilled_) {
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>({to, spilled_}) - from);
    piece.resize(std::min(size, kReadPiece));
    const ssize_t done = pread(file_.get(), piece.data(), piece.size(), static_cast<off_t>(from));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    sink(std::string_view(piece.data(), static_cast<std::size_t>(done)));
    from += static_cast<std::uint64_t>(done);
  }
  if (from < to) {
    const std::size_t start = static_cast<std::size_t>(from - spilled_);
    sink(std::string_view(held_).substr(start, static_cast<std::size_t>(to - from)));
  }
  return true;
}

void RowSpool::clear() {
  held_.clear();
  // file_ stays open, so the next spill writes over it from offset 0 instead of making a new one.
  spilled_ = 0;
}

void RowSpool::release() {
  std::string().swap(held_);
  std::string().swap(made_);
  file_.reset();
  spilled_ = 0;
}

}  // namespace web
