#include "platform/text_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_descriptor.h"
#include "platform/path_resolver.h"
#include "platform/safe_path_walk.h"

namespace platform {
namespace {

constexpr std::size_t kChunkSize = 64 * 1024;
constexpr unsigned char kCarriageReturn = 13;
constexpr unsigned char kCtrlZ = 26;

}  // namespace

struct TextReader::Impl {
  int fd = -1;          // -1 for a reader over memory
  std::string buffer;   // the bytes read so far and not yet handed out
  std::size_t pos = 0;  // next byte of `buffer`
  bool ended = false;   // Ctrl-Z seen, end of file or read error
  bool regular = true;  // a regular file or memory, not a FIFO
  std::size_t line_feeds = 0;    // handed out so far
  bool after_line_feed = true;   // nothing handed out yet, or a line feed last

  ~Impl() {
    if (fd >= 0) close(fd);
  }

  /// Reads the next chunk into `buffer`; false at the end of the file or on an error.
  bool refill() {
    if (fd < 0) return false;
    buffer.resize(kChunkSize);
    while (true) {
      const ssize_t got = read(fd, buffer.data(), buffer.size());
      if (got > 0) {
        buffer.resize(static_cast<std::size_t>(got));
        pos = 0;
        return true;
      }
      if (got < 0 && errno == EINTR) continue;
      buffer.clear();
      pos = 0;
      return false;  // end of file, or a read error, which ends the text too
    }
  }
};

TextReader::TextReader(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TextReader::TextReader(TextReader&&) noexcept = default;
TextReader& TextReader::operator=(TextReader&&) noexcept = default;
TextReader::~TextReader() = default;

std::optional<TextReader> TextReader::open(std::string_view path) { return open(path, nullptr); }

std::optional<TextReader> TextReader::open(std::string_view path, OpenFailure* failure) {
  OpenFailure ignored = OpenFailure::other;
  OpenFailure& why = failure != nullptr ? *failure : ignored;
  const std::string host_path = resolve_path(path);
  if (host_path.empty() || host_path.find('\0') != std::string::npos) {
    why = OpenFailure::missing;
    return std::nullopt;
  }
  const auto failed_with = [&why](int error) {
    why = error == ENOENT || error == ENOTDIR ? OpenFailure::missing
          : error == EACCES || error == EPERM ? OpenFailure::not_permitted
          : error == ENXIO                    ? OpenFailure::not_a_text_file  // a socket
                                              : OpenFailure::other;
    return std::nullopt;
  };
  // The path is walked by the link rule, so that another user's link cannot hand the
  // run a file of its choosing (a root-only file copied into a public list).
  // O_NONBLOCK so that opening a FIFO without a writer cannot hang the program; it is
  // cleared again below so that reads wait for data as usual.
  OpenedPath opened = open_path_at(AT_FDCWD, host_path, O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (!opened.ok()) {
    if (opened.failure == WalkFailure::refused_link) {
      why = OpenFailure::refused_link;
      return std::nullopt;
    }
    return failed_with(opened.detail.error);
  }
  auto impl = std::make_unique<Impl>();
  const int fd = opened.fd.release();
  impl->fd = fd;
  struct stat info {};
  // Only regular files and FIFOs are text files: a directory cannot be read, and a
  // device such as /dev/zero would never end.
  if (fstat(fd, &info) != 0) {
    why = OpenFailure::other;
    return std::nullopt;
  }
  if (!(S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))) {
    why = OpenFailure::not_a_text_file;
    return std::nullopt;
  }
  impl->regular = S_ISREG(info.st_mode);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    why = OpenFailure::other;
    return std::nullopt;
  }
  return TextReader(std::move(impl));
}

TextReader TextReader::from_bytes(std::string bytes) {
  auto impl = std::make_unique<Impl>();
  impl->buffer = std::move(bytes);
  return TextReader(std::move(impl));
}

int TextReader::get() {
  if (!impl_) return -1;
  Impl& r = *impl_;
  while (!r.ended) {
    if (r.pos >= r.buffer.size() && !r.refill()) break;
    const auto c = static_cast<unsigned char>(r.buffer[r.pos++]);
    if (c == kCarriageReturn) continue;
    if (c == kCtrlZ) break;
    r.after_line_feed = c == '\n';
    if (r.after_line_feed) ++r.line_feeds;
    return c;
  }
  r.ended = true;
  return -1;
}

bool TextReader::is_regular_file() const { return !impl_ || impl_->regular; }

std::size_t TextReader::line_number() const { return impl_ ? impl_->line_feeds + 1 : 1; }

bool TextReader::at_line_start() const { return !impl_ || impl_->after_line_feed; }

}  // namespace platform
