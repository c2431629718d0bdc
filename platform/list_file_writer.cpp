// Replacing a list file without ever exposing a partial one: the temporaries and the
// commit. What the list replaces is found by list_target.h, its bytes go through
// buffered_writer.h, and its syncs along the way are background_sync.h's.
//
// The new file is created in the target's directory, so that the final rename() stays
// within one file system and is atomic: a reader sees either the whole old list or the
// whole new one. Where the kernel and file system allow it the new file is an unnamed
// O_TMPFILE file: it has no directory entry until commit, so a process that dies or is
// killed leaves nothing behind. On commit it is linked, through /proc/self/fd, to a
// hidden name beside the target and renamed over it. Elsewhere a hidden named
// temporary is created with O_EXCL and removed again on every path that does not
// commit. The temporary, its name and the final rename are all made relative to the
// descriptor of the list's directory held from the walk of its path.
//
// A list that replaces a file takes over its permission bits, and its owner and group
// as far as the process may set them, before anything is written into it; a new list
// is created with mode 0666, so that the umask gives it the permissions of any newly
// created file. Just before the rename the name is looked at again, so that something
// other than a regular file put there meanwhile is not replaced either.
//
// commit() must have all of the list on disk before the rename; so that its fsync()
// does not wait for hundreds of megabytes at once, the disk writes are started chunk by
// chunk while the list is written, each followed by a background fdatasync. A
// background sync that fails fails the writer. Its thread has ended before the writer
// commits or is discarded.
#include "platform/list_file_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/background_sync.h"
#include "platform/buffered_writer.h"
#include "platform/file_descriptor.h"
#include "platform/list_target.h"
#include "platform/path_resolver.h"
#include "platform/write_at.h"

namespace platform {
namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kPermissionBits = 0777;
constexpr int kNameAttempts = 16;
// Room for the dot, the random part and ".tmp" within the usual 255-byte name limit.
constexpr std::size_t kMaxNameInTemporary = 200;

/// Gives the new file open on `fd` the owner, group and permission bits of the file it
/// replaces. Owner and group are set where the process may (root; the group alone for
/// one of the user's own groups); the permission bits always.
bool take_over_permissions(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) != 0) fchown(fd, static_cast<uid_t>(-1), old.st_gid);  // ignored: may not
  return fchmod(fd, old.st_mode & kPermissionBits) == 0;
}

/// A hidden name beside the target that is unlikely to exist: ".NAME.<random>.tmp".
std::string temporary_name(const ListTarget& target) {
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
  explicit Impl(ListTarget where) : target(std::move(where)) {}
  ~Impl() { discard(); }

  ListTarget target;
  FileDescriptor file;
  bool unnamed = false;   // O_TMPFILE: no directory entry until commit
  std::string temporary;  // the name of the named temporary in the target's directory while it exists
  BackgroundSync sync;    // before `out`, which asks for it
  // After each chunk whose disk writes it has started: an fdatasync in the background
  // (the result of the previous one taken first).
  BufferedWriter out{-1, 0};
  bool failed = false;    // a write or the commit failed
  bool prepared = false;  // flushed, synced and closed: only the rename is left
  bool finished = false;  // committed, or given up: nothing more goes into the descriptor

  bool open_unnamed() {
    file.reset(::openat(target.directory.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode));
    unnamed = file.valid();
    return unnamed;
  }

  bool open_named() {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      std::string name = temporary_name(target);
      file.reset(::openat(target.directory.get(), name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, kNewFileMode));
      if (file) {
        temporary = std::move(name);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  /// Writes go to the file once it is open.
  void start_writing() {
    out = BufferedWriter(file.get(), kBufferSize, [this] {
      if (!sync.collect(false)) {
        out.fail();
        return;
      }
      sync.start(file.get());
    });
  }

  /// After anything that may have written: a failed write ends the new file.
  void check() {
    if (finished || prepared || !out.failed()) return;
    failed = true;
    discard();
  }

  /// Removes every trace of the new file; the target is not touched.
  void discard() {
    sync.collect(true);  // it uses the descriptor
    out.fail();          // it writes no more
    file.reset();
    if (!temporary.empty()) {
      unlinkat(target.directory.get(), temporary.c_str(), 0);
      temporary.clear();
    }
    finished = true;
  }

  /// Flushes, syncs, names (an unnamed temporary) and closes the new file.
  bool prepare() {
    bool ok = out.flush();
    if (!sync.collect(true)) ok = false;
    ok = ok && fsync(file.get()) == 0;
    if (ok && unnamed) {
      // Name the unnamed file beside the target; a name taken meanwhile gets another try.
      for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        std::string name = temporary_name(target);
        if (link_unnamed(file.get(), target.directory.get(), name)) {
          temporary = std::move(name);
          break;
        }
        if (errno != EEXIST) break;
      }
      ok = !temporary.empty();
    }
    // close() can report a late write error (NFS and the like); the file then is unsound.
    out.fail();  // it writes no more
    if (close(file.release()) != 0) ok = false;
    if (!ok) {
      failed = true;
      discard();
      return false;
    }
    prepared = true;
    return true;
  }

  /// Renames the prepared file over the target.
  bool put_in_place() {
    // Something other than a regular file that was put at the path meanwhile stays.
    const int directory = target.directory.get();
    struct stat now {};
    bool ok = !(fstatat(directory, target.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(now.st_mode));
    if (ok) {
      ok = renameat(directory, temporary.c_str(), directory, target.name.c_str()) == 0;
      if (ok) temporary.clear();
    }
    // The data was synced before the rename; should the rename itself not survive a
    // crash, the old list is still whole, so the directory is not synced.
    if (!ok) failed = true;
    discard();
    return ok;
  }

  void write_at(std::uint64_t offset, std::string_view bytes) {
    if (finished || prepared) return;
    if (out.flush() && !platform::write_at(file.get(), bytes, offset)) out.fail();
    check();
  }
};

ListFileWriter::ListFileWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ListFileWriter::ListFileWriter(ListFileWriter&&) noexcept = default;
ListFileWriter& ListFileWriter::operator=(ListFileWriter&&) noexcept = default;
ListFileWriter::~ListFileWriter() = default;

std::optional<ListFileWriter> ListFileWriter::create(std::string_view path, const std::vector<std::string>& keep,
                                                     TemporaryKind kind) {
  std::optional<ListTarget> target = find_list_target(resolve_path(path), keep);
  if (!target) return std::nullopt;
  auto impl = std::make_unique<Impl>(std::move(*target));
  bool opened = false;
  if (kind == TemporaryKind::unnamed_where_possible) {
    opened = impl->open_unnamed();
    if (!opened && unnamed_temporaries_unsupported(errno)) opened = impl->open_named();
  } else {
    opened = impl->open_named();
  }
  if (opened && impl->target.existing) opened = take_over_permissions(impl->file.get(), *impl->target.existing);
  if (!opened) return std::nullopt;  // the new file is discarded with `impl`
  impl->start_writing();
  return ListFileWriter(std::move(impl));
}

void ListFileWriter::write(std::string_view text) {
  if (!impl_) return;
  impl_->out.write_crlf(text);
  impl_->check();
}

char* ListFileWriter::reserve(std::size_t size) {
  char* const room = impl_->out.reserve(size);
  impl_->check();
  return room;
}

void ListFileWriter::advance(std::size_t used) { impl_->out.advance(used); }

void ListFileWriter::write_bytes(std::string_view bytes) {
  if (!impl_) return;
  impl_->out.write(bytes);
  impl_->check();
}

void ListFileWriter::write_at(std::uint64_t offset, std::string_view bytes) {
  if (impl_) impl_->write_at(offset, bytes);
}

void ListFileWriter::copy_to(Copy copy) {
  if (impl_) impl_->out.copy_to(std::move(copy));
}

bool ListFileWriter::failed() const { return !impl_ || impl_->failed; }

bool ListFileWriter::commit() { return prepare() && put_in_place(); }

bool ListFileWriter::prepare() {
  if (!impl_ || impl_->finished || impl_->prepared) return false;
  return impl_->prepare();
}

bool ListFileWriter::put_in_place() {
  if (!impl_ || impl_->finished || !impl_->prepared) return false;
  return impl_->put_in_place();
}

}  // namespace platform
