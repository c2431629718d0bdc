/*
 * Writers each claim a range of the scratch file and fill it in parallel, while one thread builds
 * in pieces_ the map from the stream to those ranges, which read() follows. What writers change
 * side by side, end_ and failed_, is atomic. A piece is not in the stream until add() is called
 * with the place that write() gave.
 */
#include "web/row_pieces.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/write_at.h"

namespace web {
namespace {

constexpr std::size_t kReadPiece = 64 * 1024;

}  // namespace

RowPieces::RowPieces(ScratchFile scratch) : scratch_(std::move(scratch)) {}

std::optional<std::uint64_t> RowPieces::write(std::string_view bytes) {
  std::call_once(made_, [this] {
    file_ = scratch_();
    if (!file_) failed_ = true;
  });
  if (failed_) return std::nullopt;
  // The range is claimed before it is written, so no two threads write to the same bytes: with
  // end_ at 6, a piece of 6 takes 6 to 11 and the next starts at 12.
  const std::uint64_t place = end_.fetch_add(bytes.size());
  if (!platform::write_at(file_.get(), bytes, place)) {
    failed_ = true;
    return std::nullopt;
  }
  return place;
}

void RowPieces::add(std::uint64_t place, std::uint64_t size) {
  if (size == 0) return;
  // A piece that goes on where the last one ends in the file lengthens it.
  if (!pieces_.empty() && pieces_.back().place + pieces_.back().size == place) {
    pieces_.back().size += size;
  } else {
    pieces_.push_back({size_, place, size});
  }
  size_ += size;
}

bool RowPieces::read(std::uint64_t from, std::uint64_t to, const std::function<void(std::string_view)>& sink) const {
  to = std::min(to, size_);
  if (from >= to) return true;
  // The piece in which `from` lies: the last that starts at or before it.
  auto piece = std::upper_bound(pieces_.begin(), pieces_.end(), from,
                                [](std::uint64_t at, const Piece& p) { return at < p.start; });
  // There is a piece to step back to: the first one starts at 0, and `from` is below size_ here,
  // so pieces_ is not empty.
  --piece;
  std::string buffer;
  while (from < to) {
    const std::uint64_t within = from - piece->start;
    const std::uint64_t left = std::min(to, piece->start + piece->size) - from;
    buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(left, kReadPiece)));
    const ssize_t done = pread(file_.get(), buffer.data(), buffer.size(), static_cast<off_t>(piece->place + within));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    sink(std::string_view(buffer.data(), static_cast<std::size_t>(done)));
    from += static_cast<std::uint64_t>(done);
    if (from == piece->start + piece->size) ++piece;
  }
  return true;
}

void RowPieces::release() {
  file_.reset();
  pieces_.clear();
  pieces_.shrink_to_fit();
  size_ = 0;
}

}  // namespace web
