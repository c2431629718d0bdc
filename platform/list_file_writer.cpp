// Replacing a list file without ever exposing a partial one.
//
// The new file is created in the target's directory, so that the final rename() stays
// within one file system and is atomic: a reader sees either the whole old list or the
// whole new one. Where the kernel and file system allow it the new file is an unnamed
// O_TMPFILE file: it has no directory entry until commit, so a process that dies or is
// killed leaves nothing behind. On commit it is linked, through /proc/self/fd, to a
// hidden name beside the target and renamed over it. Elsewhere a hidden named
// temporary is created with O_EXCL and removed again on every path that does not
// commit.
//
// What a list may replace: only a regular file. The path is followed through symbolic
// links, as shell redirection would, also when the last link points at nothing yet:
// the list then is created where the link points, and the links stay. But a link is
// followed only when the link rule allows it (link_owner_rule.h: its owner is the
// run's user or root), at every component of the path; another user's link makes the
// list one that cannot be opened. The path is walked on held directory descriptors
// (safe_path_walk.h), and the temporary, its name and the final rename are all made
// relative to the descriptor of the list's directory, so a directory renamed or
// replaced by a link after the walk cannot send the list elsewhere. Anything else
// at the end (a directory, device, FIFO or socket) is refused and left untouched, and
// so is a file that the run reads itself (the caller names those). A list that
// replaces a file takes over its permission bits, and its owner and group as far as
// the process may set them, before anything is written into it; a new list is
// created with mode 0666, so that the umask gives it the permissions of any newly
// created file. Just before the rename the name is looked at again, so that
// something other than a regular file put there meanwhile is not replaced either.
//
// A list of a big base runs to hundreds of megabytes, and commit() must have all of it
// on disk before the rename. So that the final fsync() does not wait for all of it at
// once, the disk writes of every further kWritebackChunk bytes are started while the
// list is still being written (sync_file_range without waiting), and an fdatasync runs
// in the background (one at a time): the disk's own cache, which only a
// sync flushes, is then emptied while the list is still being made, instead of all at
// once in the final fsync (on a virtual disk that flush took 0.2 to 0.4 seconds for a
// 300 MB list). The final fsync stays and covers everything, so the list is on disk
// before the rename exactly as before. A background sync that fails fails the writer:
// it has taken the error, which the final fsync would no longer report. The background
// sync runs on a thread of the writer's own, which has ended before the writer
// commits or is discarded.
#include "platform/list_file_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/file_descriptor.h"
#include "platform/path_resolver.h"
#include "platform/safe_path_walk.h"

namespace platform {
namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kWritebackChunk = 8 * 1024 * 1024;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 0777;
constexpr int kNameAttempts = 16;
// Room for the dot, the random part and ".tmp" within the usual 255-byte name limit.
constexpr std::size_t kMaxNameInTemporary = 200;

struct Target {
  FileDescriptor directory;  // the directory of the file to replace or create, held from the walk on
  std::string name;          // the file's name there; never a link
  std::optional<struct stat> existing;  // the regular file there; none: a new list
};

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

/// The file that the list would replace is one of `keep`.
bool is_kept(const struct stat& target, const std::vector<std::string>& keep) {
  for (const std::string& host_path : keep) {
    if (host_path.empty()) continue;
    struct stat info {};
    if (host_path.find('\0') == std::string::npos && stat(host_path.c_str(), &info) == 0 && same_file(info, target)) {
      return true;
    }
  }
  return false;
}

/// What the list replaces or creates; empty when the path cannot name a new file
/// (trailing separator, "." or ".."), passes a link that the link rule refuses, or
/// leads to anything but a regular file or nothing, or to one of `keep`.
std::optional<Target> make_target(const std::string& host_path, const std::vector<std::string>& keep) {
  if (host_path.empty() || host_path.back() == '/') return std::nullopt;
  WalkFailure failure = WalkFailure::none;
  std::optional<PathEnd> end = walk_path(host_path, failure);
  if (!end || end->name == "." || end->name == "..") return std::nullopt;
  if (end->entry && (!S_ISREG(end->entry->st_mode) || is_kept(*end->entry, keep))) return std::nullopt;
  return Target{std::move(end->directory), std::move(end->name), end->entry};
}

/// Gives the new file open on `fd` the owner, group and permission bits of the file it
/// replaces. Owner and group are set where the process may (root; the group alone for
/// one of the user's own groups); the permission bits always.
bool take_over_permissions(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // ignored: may not
  return fchmod(fd, old.st_mode & kPermissionBits) == 0;
}

/// A hidden name beside the target that is unlikely to exist: ".NAME.<random>.tmp".
std::string temporary_name(const Target& target) {
  unsigned char random[8] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Without the random source, the process id and the address of a local still
    // differ between runs and attempts; O_EXCL or linkat catches any collision.
    const auto fallback = static_cast<unsigned long long>(getpid()) ^
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&random));
    std::memcpy(random, &fallback, sizeof random);
  }
  char hex[2 * sizeof random + 1] = {};
  for (std::size_t i = 0; i < sizeof random; ++i) {
    std::snprintf(hex + 2 * i, 3, "%02x", static_cast<unsigned>(random[i]));
  }
  std::string name = ".";
  name += target.name.substr(0, kMaxNameInTemporary);
  name += '.';
  name += hex;
  name += ".tmp";
  return name;
}

bool unnamed_temporaries_unsupported(int error) {
  // What kernels and file systems without O_TMPFILE report for it.
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOTSUP;
}

/// Gives the unnamed file open on `fd` the name `name` in `directory`.
bool link_unnamed(int fd, int directory, const std::string& name) {
  const std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, proc_path.c_str(), directory, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    return true;
  }
  if (errno != ENOENT) return false;
  // Without /proc, AT_EMPTY_PATH does the same where the process is allowed to use it.
  return linkat(fd, "", directory, name.c_str(), AT_EMPTY_PATH) == 0;
}

}  // namespace

struct ListFileWriter::Impl {
  Target target;
  int fd = -1;
  bool unnamed = false;         // O_TMPFILE: no directory entry until commit
  std::string temporary;        // the name of the named temporary in the target's directory while it exists
  std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kBufferSize);
  std::size_t capacity = kBufferSize;  // of `buffer`; grows only for reserve() beyond it
  std::size_t used = 0;
  std::uint64_t written = 0;    // bytes handed to the kernel
  std::uint64_t writeback = 0;  // of those, the ones whose disk writes have been started
  bool failed = false;
  bool finished = false;        // committed, or given up
  // After a write that failed for want of space: what was not written, in order, so
  // that retry_failed_write() can still write it.
  bool out_of_space = false;
  std::string unwritten;
  // The background fdatasync, while one is under way: a thread of the writer's own,
  // joined when its result is taken, so that none outlives the list.
  std::thread background_sync;
  std::atomic<bool> background_sync_done{false};
  int background_sync_result = 0;
  bool background_sync_pending = false;

  ~Impl() { discard(); }

  /// Removes every trace of the new file; the target is not touched.
  void discard() {
    collect_background_sync(true);  // it uses the descriptor
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
    if (!temporary.empty()) {
      unlinkat(target.directory.get(), temporary.c_str(), 0);
      temporary.clear();
    }
    finished = true;
  }

  bool open_unnamed() {
    fd = ::openat(target.directory.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode);
    unnamed = fd >= 0;
    return unnamed;
  }

  bool open_named() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::string name = temporary_name(target);
      fd = ::openat(target.directory.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                    kNewFileMode);
      if (fd >= 0) {
        temporary = std::move(name);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  void write_all(const char* data, std::size_t size) {
    if (failed) {
      if (out_of_space) unwritten.append(data, size);
      return;
    }
    while (size > 0) {
      const ssize_t done = ::write(fd, data, size);
      if (done < 0) {
        if (errno == EINTR) continue;
        failed = true;  // ENOSPC, EFBIG, EIO, ...
        out_of_space = errno == ENOSPC || errno == EDQUOT;
        if (out_of_space) unwritten.assign(data, size);
        return;
      }
      data += done;
      size -= static_cast<std::size_t>(done);
      written += static_cast<std::uint64_t>(done);
    }
    if (written - writeback >= kWritebackChunk) {
      // Only a hint: where it fails, fsync() on commit still writes everything.
      sync_file_range(fd, static_cast<off_t>(writeback), static_cast<off_t>(written - writeback),
                      SYNC_FILE_RANGE_WRITE);
      writeback = written;
      start_background_sync();
    }
  }

  /// Asks for an fdatasync in the background unless one is still under way. Where it
  /// cannot be started, the final fsync does all the work.
  void start_background_sync() {
    collect_background_sync(false);
    if (background_sync_pending || failed) return;
    background_sync_done = false;
    try {
      background_sync = std::thread([this, descriptor = fd] {
        background_sync_result = fdatasync(descriptor);
        background_sync_done = true;
      });
      background_sync_pending = true;
    } catch (const std::system_error&) {
      // no thread to be had: the final fsync does it
    }
  }

  /// Takes the result of the background sync once it has ended (`wait`: waits for it).
  void collect_background_sync(bool wait) {
    if (!background_sync_pending) return;
    if (!wait && !background_sync_done) return;
    background_sync.join();
    background_sync_pending = false;
    if (background_sync_result != 0) failed = true;
  }

  void flush() {
    if (used > 0 && !finished) write_all(buffer.get(), used);
    used = 0;
  }

  bool retry() {
    if (!failed || !out_of_space || finished) return false;
    std::string left = std::move(unwritten);
    unwritten.clear();
    failed = false;
    out_of_space = false;
    write_all(left.data(), left.size());
    return !failed;
  }

  /// Copies the first `size` bytes of the file open on `from` to the end of this one.
  bool copy_from(int from, std::uint64_t size) {
    flush();
    off_t offset = 0;
    while (!failed && static_cast<std::uint64_t>(offset) < size) {
      const auto left = static_cast<std::size_t>(size - static_cast<std::uint64_t>(offset));
      const ssize_t done = copy_file_range(from, &offset, fd, nullptr, left, 0);
      if (done > 0) {
        written += static_cast<std::uint64_t>(done);
        continue;
      }
      if (done < 0 && errno == EINTR) continue;
      // Where the kernel cannot copy between these files, through the buffer.
      const ssize_t got = done < 0 ? pread(from, buffer.get(), std::min(left, capacity), offset) : -1;
      if (got <= 0) {
        failed = true;
        break;
      }
      offset += got;
      write_all(buffer.get(), static_cast<std::size_t>(got));
    }
    return !failed;
  }

  void append(const char* data, std::size_t size) {
    if (used + size > capacity) {
      flush();
      if (size >= capacity) {  // a run too long for the buffer goes out directly
        write_all(data, size);
        return;
      }
    }
    std::memcpy(buffer.get() + used, data, size);
    used += size;
  }

  char* reserve(std::size_t size) {
    if (capacity - used < size) {
      flush();
      if (capacity < size) {
        buffer = std::make_unique<char[]>(size);
        capacity = size;
      }
    }
    return buffer.get() + used;
  }
};

ListFileWriter::ListFileWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ListFileWriter::ListFileWriter(ListFileWriter&&) noexcept = default;
ListFileWriter& ListFileWriter::operator=(ListFileWriter&&) noexcept = default;
ListFileWriter::~ListFileWriter() = default;

std::optional<ListFileWriter> ListFileWriter::create(std::string_view path, const std::vector<std::string>& keep,
                                                     TemporaryKind kind) {
  auto target = make_target(resolve_path(path), keep);
  if (!target) return std::nullopt;
  auto impl = std::make_unique<Impl>();
  impl->target = std::move(*target);
  bool opened = false;
  if (kind == TemporaryKind::unnamed_where_possible) {
    opened = impl->open_unnamed();
    if (!opened && unnamed_temporaries_unsupported(errno)) opened = impl->open_named();
  } else {
    opened = impl->open_named();
  }
  if (opened && impl->target.existing) opened = take_over_permissions(impl->fd, *impl->target.existing);
  if (!opened) {
    impl->discard();
    return std::nullopt;
  }
  return ListFileWriter(std::move(impl));
}

void ListFileWriter::write(std::string_view text) {
  if (!impl_ || impl_->failed || impl_->finished) return;
  Impl& w = *impl_;
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0 && !w.failed) {
    const void* found = std::memchr(data, '\n', left);
    const std::size_t run =
        found ? static_cast<std::size_t>(static_cast<const char*>(found) - data) : left;
    w.append(data, run);
    if (!found) break;
    w.append("\r\n", 2);
    data += run + 1;
    left -= run + 1;
  }
}

char* ListFileWriter::reserve(std::size_t size) { return impl_->reserve(size); }

void ListFileWriter::advance(std::size_t used) { impl_->used += used; }

bool ListFileWriter::failed() const { return !impl_ || impl_->failed; }

bool ListFileWriter::flush() {
  if (!impl_ || impl_->finished) return false;
  impl_->flush();
  return !impl_->failed;
}

bool ListFileWriter::retry_failed_write() { return impl_ && impl_->retry(); }

bool ListFileWriter::append_written(ListFileWriter& other) {
  if (!impl_ || impl_->failed || impl_->finished) return false;
  if (!other.impl_ || other.impl_->finished) {
    impl_->failed = true;
    return false;
  }
  other.impl_->flush();
  if (other.impl_->failed || !impl_->copy_from(other.impl_->fd, other.impl_->written)) {
    impl_->failed = true;
    return false;
  }
  return true;
}

bool ListFileWriter::commit() {
  if (!impl_ || impl_->finished) return false;
  Impl& w = *impl_;
  if (!w.failed) w.flush();
  w.collect_background_sync(true);
  bool ok = !w.failed;
  ok = ok && fsync(w.fd) == 0;

  if (ok && w.unnamed) {
    // Name the unnamed file beside the target; a name taken meanwhile gets another try.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::string name = temporary_name(w.target);
      if (link_unnamed(w.fd, w.target.directory.get(), name)) {
        w.temporary = std::move(name);
        break;
      }
      if (errno != EEXIST) break;
    }
    ok = !w.temporary.empty();
  }

  // close() can report a late write error (NFS and the like); the file then is unsound.
  const int fd = std::exchange(w.fd, -1);
  if (close(fd) != 0) ok = false;

  // Something other than a regular file that was put at the path meanwhile stays.
  const int directory = w.target.directory.get();
  struct stat now {};
  if (ok && fstatat(directory, w.target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode)) {
    ok = false;
  }
  if (ok) {
    ok = renameat(directory, w.temporary.c_str(), directory, w.target.name.c_str()) == 0;
    if (ok) w.temporary.clear();
  }
  // The data was synced before the rename; should the rename itself not survive a crash,
  // the old list is still whole, so the directory is not synced.
  if (!ok) w.failed = true;
  w.discard();
  return ok;
}

}  // namespace platform
