// The staging directory is a hidden directory ".web-pages.XXXXXX" made inside the
// target directory, so that every rename stays within one file system and is atomic:
// a reader of any one page sees either the whole old page or the whole new one. The
// pages are flushed to the disk before the first rename (their writing is started
// while they are written; then a few pages are synced each on its own, many with one
// syncfs), so that after a crash a page in place is whole. Pages are created with
// mode 0666, so the umask gives them the permissions of any new file; the staging
// directory itself is private (0700).
//
// The target directory may belong to another user (the board's), who may rename or
// replace anything in it at any moment, also while a run of root's stages its pages.
// So nothing here is done by path: the target directory is opened once (its path
// walked under the link rule, safe_path_walk.h), the staging directory is opened
// right after it is made, without following a link, and checked to be a directory of
// the run's own user on the same file system; from then on every page is created
// (O_EXCL|O_NOFOLLOW), renamed and removed relative to those two descriptors, and the
// directories are read through them. A name inside the staging directory is never
// followed. Whatever the other user renames or puts in place of either directory
// meanwhile, a run touches only the two directories it opened.
//
// A run holds an exclusive lock (flock) on its staging directory while it stages, and
// marks it as a staging directory with an empty file kStagingMark in it. A run that
// was killed leaves its staging directory behind; the next run of the same user
// removes every such directory of its own that no run holds, through its descriptor,
// before it stages its own. The mark is what makes a directory a leftover, not its
// name: whoever may write the target directory may give any of its directories that
// name, also one of root's that holds files of its own, but nobody else can put a file
// into a private directory of the run's user.
//
// A page is compared with the page in place as it is written, a buffer at a time, read
// through a descriptor opened (without following a link) when the page is started; a
// page that differs is made at the first buffer that does, and the bytes before it are
// copied from the page in place (copy_file_range, which can share their blocks), so
// that memory stays one buffer a page however long the equal part. A page started
// again is not compared: the page in place is not what it would replace.
//
// Freeing the blocks of a replaced page can cost a wait for the disk per page (a file
// system mounted with `discard`), which for hundreds of pages adds up to seconds. So a
// page that is replaced trades places with its successor and stays in the staging
// directory: the renames then free nothing, and the old pages and the stale ones are
// removed afterwards, several at a time.
#include "platform/staged_pages.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/buffered_writer.h"
#include "platform/file_descriptor.h"
#include "platform/path_resolver.h"
#include "platform/safe_path_walk.h"

namespace platform {
namespace {

constexpr std::size_t kBufferSize = 32 * 1024;  // a page's buffer, and what is compared at a time
constexpr mode_t kNewFileMode = 0666;
constexpr mode_t kStagingMode = 0700;
constexpr std::string_view kStagingPrefix = ".web-pages.";
constexpr int kStagingAttempts = 16;
constexpr const char* kStagingMark = ".staging";

/// The names in the directory open on `directory`, "." and ".." left out; read
/// through a descriptor of its own, from the start.
std::vector<std::string> entries_of(int directory) {
  std::vector<std::string> names;
  const int copy = fcntl(directory, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return names;
  DIR* dir = fdopendir(copy);
  if (dir == nullptr) {
    close(copy);
    return names;
  }
  rewinddir(dir);  // the copy shares the offset of every earlier reading
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(dir);
  return names;
}

/// What stands at `name` in `directory`, not followed.
std::optional<struct stat> entry_at(int directory, const std::string& name) {
  struct stat info {};
  if (fstatat(directory, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return info;
}

bool is_regular_or_absent(int directory, const std::string& name) {
  const std::optional<struct stat> info = entry_at(directory, name);
  return info ? S_ISREG(info->st_mode) : errno == ENOENT;
}

bool is_regular(int directory, const std::string& name) {
  const std::optional<struct stat> info = entry_at(directory, name);
  return info && S_ISREG(info->st_mode);
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

/// A name for a new staging directory: the prefix and six random letters and digits.
std::string staging_name() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[6] = {};
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // Without the random source, the process id and the address of a local still
    // differ between runs and attempts; mkdirat refuses a name that is taken.
    const auto fallback = static_cast<unsigned long long>(getpid()) ^
                          static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(&random));
    std::memcpy(random, &fallback, sizeof random);
  }
  std::string name(kStagingPrefix);
  for (const unsigned char byte : random) name += kLetters[byte % (sizeof kLetters - 1)];
  return name;
}

/// Removes every entry of the directory open on `staging` (the entries themselves:
/// a link is removed, never followed), then the directory, which is `name` in
/// `parent` as long as that name still stands for the same directory.
void remove_staging(int parent, const std::string& name, int staging) {
  for (const std::string& entry : entries_of(staging)) unlinkat(staging, entry.c_str(), 0);
  struct stat held {};
  const std::optional<struct stat> named = entry_at(parent, name);
  if (fstat(staging, &held) == 0 && named && same_file(*named, held)) unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

/// True when the directory open on `staging` has the mark of a staging directory of
/// this user.
bool has_staging_mark(int staging) {
  const std::optional<struct stat> mark = entry_at(staging, kStagingMark);
  return mark && S_ISREG(mark->st_mode) && mark->st_uid == geteuid();
}

/// Removes the staging directories in `directory` that runs of this user left behind
/// and no run holds: each is opened without following a link, must belong to the
/// run's user, is locked, and must have the mark before its entries are removed.
void remove_leftovers(int directory) {
  for (const std::string& name : entries_of(directory)) {
    if (!name.starts_with(kStagingPrefix)) continue;
    FileDescriptor left(openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!left || fstat(left.get(), &info) != 0 || info.st_uid != geteuid()) continue;
    if (flock(left.get(), LOCK_EX | LOCK_NB) != 0) continue;  // a run is staging in it
    if (has_staging_mark(left.get())) remove_staging(directory, name, left.get());
  }
}

/// What the set and its pages share.
struct StageState {
  std::string directory;    // host path of the target directory, for the caller
  FileDescriptor target;    // the target directory
  FileDescriptor staging;   // the staging directory, locked; invalid once removed
  std::string staging_name;  // its name in the target directory
  std::mutex mutex;  // guards what follows: pages are finished on several threads
  std::vector<std::string> finished;            // the pages to put in place
  std::unordered_set<std::string> changed_names;  // the same
  std::unordered_set<std::string> finished_names;  // and those whose page in place stays
  bool failed = false;
  std::size_t synced = 0;  // pages of `finished` brought to the disk (sync())

  ~StageState() { remove(); }

  void remove() {
    if (!staging) return;
    remove_staging(target.get(), staging_name, staging.get());
    staging.reset();
  }
};

/// A file to remove: its name in a directory of the set.
struct Retired {
  int directory;
  std::string name;
};

/// Runs `each(i)` for every i below `count`: on one thread for each `per_thread` of
/// them, at most kMostThreads (the calling thread one of them). False when any call
/// gave false.
template <typename Each>
bool on_threads(std::size_t count, std::size_t per_thread, Each&& each) {
  constexpr std::size_t kMostThreads = 8;
  const std::size_t threads = std::clamp<std::size_t>((count + per_thread - 1) / per_thread, 1, kMostThreads);
  std::atomic<bool> ok{true};
  const auto share = [&](std::size_t first) {
    for (std::size_t i = first; i < count; i += threads) {
      if (!each(i)) ok = false;
    }
  };
  std::vector<std::thread> workers;
  std::size_t next = 1;
  for (; next < threads; ++next) {
    try {
      workers.emplace_back(share, next);
    } catch (const std::system_error&) {
      break;  // the shares without a thread are this thread's
    }
  }
  for (; next < threads; ++next) share(next);
  share(0);
  for (std::thread& worker : workers) worker.join();
  return ok;
}

/// Removes `files`, on several threads when there are many: where the file system
/// discards freed blocks at once (mounted with `discard`), each removal of a written
/// page waits for the disk, and removals side by side overlap those waits.
void remove_all(const std::vector<Retired>& files) {
  on_threads(files.size(), 32, [&files](std::size_t i) {
    unlinkat(files[i].directory, files[i].name.c_str(), 0);
    return true;
  });
}

/// Brings the pages `names` of the staging directory to the disk. A few are synced
/// each on its own, side by side (so that the file system commits them together): a
/// sync of the whole file system would also wait for everything else written to it
/// meanwhile, by this run or any other program. Many are synced with the file system.
bool sync_pages(int staging, const std::vector<std::string>& names) {
  constexpr std::size_t kMostSyncedEach = 64;
  if (names.empty()) return true;
  if (names.size() > kMostSyncedEach) return syncfs(staging) == 0;
  return on_threads(names.size(), 4, [&](std::size_t i) {
    const FileDescriptor page(openat(staging, names[i].c_str(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    return page && fdatasync(page.get()) == 0;
  });
}

}  // namespace

struct StagedPages::Impl : StageState {};

struct StagedPage::Impl {
  StageState* set = nullptr;
  std::string name;
  FileDescriptor file;                 // the page's file in the staging directory, once it is made
  std::optional<BufferedWriter> out;   // which writes it
  // While the page's bytes so far are those of the page in place, that page, and how
  // many of its bytes they are; nothing is written until a byte differs.
  int old_fd = -1;
  std::uint64_t same = 0;
  std::string pending;                 // bytes not compared yet
  std::unique_ptr<char[]> old_bytes;   // what the page in place holds, read for the comparison
  bool failed = false;
  bool finished = false;
  bool created = false;  // the page's file was made in the staging directory
  bool kept = false;     // its bytes are those of the page in place, which stays

  ~Impl() {
    out.reset();
    file.reset();
    if (old_fd >= 0) close(old_fd);
    if (!finished && created && set != nullptr && set->staging) unlinkat(set->staging.get(), name.c_str(), 0);
  }

  /// Makes the page's file in the staging directory.
  void create() {
    const int staging = set->staging.get();
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
    file.reset(::openat(staging, name.c_str(), kFlags, kNewFileMode));
    if (!file && errno == EEXIST && unlinkat(staging, name.c_str(), 0) == 0) {
      file.reset(::openat(staging, name.c_str(), kFlags, kNewFileMode));  // a page started again
    }
    created = file.valid();
    out.emplace(file.get(), kBufferSize);  // failed from the start when the file could not be made
    if (!file) failed = true;
  }

  /// The page differs from the one in place: its file is made and given the bytes so
  /// far, which are the first `same` bytes of the page in place.
  void diverge() {
    const int old = std::exchange(old_fd, -1);
    create();
    auto from = off_t{0};
    std::uint64_t left = same;
    while (left > 0 && !failed) {
      const ssize_t done = copy_file_range(old, &from, file.get(), nullptr, static_cast<std::size_t>(left), 0);
      if (done > 0) {
        left -= static_cast<std::uint64_t>(done);
        continue;
      }
      if (done < 0 && errno == EINTR) continue;
      // Without copy_file_range between these files: read and write.
      if (!old_bytes) old_bytes = std::make_unique<char[]>(kBufferSize);
      const ssize_t got =
          pread(old, old_bytes.get(), static_cast<std::size_t>(std::min<std::uint64_t>(left, kBufferSize)), from);
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        failed = true;
        break;
      }
      out->write(std::string_view(old_bytes.get(), static_cast<std::size_t>(got)));
      left -= static_cast<std::uint64_t>(got);
      from += got;
    }
    close(old);
  }

  /// True when the next bytes of the page in place are `data`; `same` counts those of
  /// them that are.
  bool same_as_old(std::string_view data) {
    if (!old_bytes) old_bytes = std::make_unique<char[]>(kBufferSize);
    while (!data.empty()) {
      const std::size_t piece = std::min(data.size(), kBufferSize);
      const ssize_t got = pread(old_fd, old_bytes.get(), piece, static_cast<off_t>(same));
      if (got < 0 && errno == EINTR) continue;
      if (got != static_cast<ssize_t>(piece) || std::memcmp(old_bytes.get(), data.data(), piece) != 0) return false;
      same += piece;
      data.remove_prefix(piece);
    }
    return true;
  }

  /// Compares what is pending; once a byte differs the page is written from there.
  void compare_pending() {
    const std::uint64_t before = same;
    if (!same_as_old(pending)) {
      const auto matched = static_cast<std::size_t>(same - before);
      diverge();
      out->write(std::string_view(pending).substr(matched));
    }
    pending.clear();
  }

  void write(std::string_view bytes) {
    if (failed) return;
    if (out) {
      out->write(bytes);
      return;
    }
    if (pending.capacity() < kBufferSize) pending.reserve(kBufferSize);
    pending.append(bytes);
    if (pending.size() >= kBufferSize) compare_pending();
  }

  /// After the last byte: the page in place stays when it has no more bytes than these.
  void end_comparison() {
    if (old_fd < 0) return;
    if (!pending.empty()) compare_pending();
    if (old_fd < 0) return;  // it differed
    struct stat info {};
    if (fstat(old_fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == same) {
      kept = true;
      close(std::exchange(old_fd, -1));
      return;
    }
    diverge();
  }
};

StagedPage::StagedPage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
StagedPage::StagedPage(StagedPage&&) noexcept = default;
StagedPage& StagedPage::operator=(StagedPage&&) noexcept = default;
StagedPage::~StagedPage() = default;

void StagedPage::write(std::string_view bytes) { impl_->write(bytes); }

StagedPages::StagedPages(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
StagedPages::StagedPages(StagedPages&&) noexcept = default;
StagedPages& StagedPages::operator=(StagedPages&&) noexcept = default;
StagedPages::~StagedPages() = default;

std::optional<StagedPages> StagedPages::create(std::string_view directory, StageError& error) {
  std::string host = resolve_path(directory);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  WalkFailure failure = WalkFailure::none;
  FileDescriptor target = open_directory(host, failure);
  struct stat target_info {};
  if (!target || fstat(target.get(), &target_info) != 0) {
    error = failure == WalkFailure::refused_link ? StageError::refused_link : StageError::missing_directory;
    return std::nullopt;
  }
  remove_leftovers(target.get());

  // The staging directory is checked once it is open and locked: a directory that
  // another user put in its place, or one that another run took for a leftover and
  // removed before the lock, is left alone and another name is tried.
  for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
    std::string name = staging_name();
    if (mkdirat(target.get(), name.c_str(), kStagingMode) != 0) {
      if (errno == EEXIST) continue;
      break;
    }
    FileDescriptor staging(openat(target.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!staging || flock(staging.get(), LOCK_EX | LOCK_NB) != 0 || fstat(staging.get(), &info) != 0) continue;
    if (info.st_uid != geteuid() || info.st_dev != target_info.st_dev || info.st_nlink == 0) continue;
    // Without its mark the directory is only never taken for a leftover.
    FileDescriptor mark(openat(staging.get(), kStagingMark, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    auto impl = std::make_unique<Impl>();
    impl->directory = host == "/" ? std::string() : std::move(host);
    impl->target = std::move(target);
    impl->staging = std::move(staging);
    impl->staging_name = std::move(name);
    error = StageError::none;
    return StagedPages(std::move(impl));
  }
  error = StageError::not_writable;
  return std::nullopt;
}

StagedPage StagedPages::start(const std::string& name) {
  auto page = std::make_unique<StagedPage::Impl>();
  page->set = impl_.get();
  page->name = name;
  // A page in place that is a regular file is compared with; the page is made only
  // once a byte differs.
  const int target = impl_->target.get();
  bool again = false;  // a page started again replaces the earlier one, which may be staged
  {
    const std::lock_guard<std::mutex> lock(impl_->mutex);
    again = impl_->finished_names.count(name) != 0;
  }
  if (!again && is_regular(target, name)) {
    FileDescriptor old(openat(target, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (old && fstat(old.get(), &info) == 0 && S_ISREG(info.st_mode)) page->old_fd = old.release();
  }
  if (page->old_fd < 0) page->create();
  return StagedPage(std::move(page));
}

void StagedPages::finish(StagedPage& staged) {
  StagedPage::Impl& page = *staged.impl_;
  bool failed = page.failed;
  if (!failed) page.end_comparison();
  if (page.out) {
    failed = failed || page.failed || !page.out->flush();
    if (!failed) page.out->start_writeback();  // the sync on commit waits for the rest
    page.out->fail();                          // it writes no more
  }
  if (page.file && close(page.file.release()) != 0) failed = true;
  const std::lock_guard<std::mutex> lock(impl_->mutex);
  if (failed) {
    impl_->failed = true;
    return;
  }
  page.finished = true;
  // A page that stays is the set's as well: it is not stale.
  impl_->finished_names.insert(page.name);
  if (!page.kept && impl_->changed_names.insert(page.name).second) impl_->finished.push_back(page.name);
}

bool StagedPages::sync() {
  Impl& set = *impl_;
  const std::lock_guard<std::mutex> lock(set.mutex);
  if (set.failed || !set.staging) return false;
  if (!sync_pages(set.staging.get(), set.finished)) {
    set.failed = true;
    return false;
  }
  set.synced = set.finished.size();
  return true;
}

StageError StagedPages::commit(const std::function<bool(std::string_view name)>& stale) {
  Impl& set = *impl_;
  if (set.failed || !set.staging) return StageError::write_failed;
  const int target = set.target.get();
  const int staging = set.staging.get();
  // Pages finished since a sync() are synced with the others (again: a sync of a page
  // already on the disk costs little).
  if (set.synced != set.finished.size() && !sync_pages(staging, set.finished)) return StageError::write_failed;
  std::sort(set.finished.begin(), set.finished.end());  // in the same order whichever thread finished first
  for (const std::string& name : set.finished) {
    if (!is_regular_or_absent(target, name)) return StageError::not_a_regular_file;
  }
  // A page that is replaced trades places with the new one, so that it stays in the
  // staging directory and the renames free no blocks one by one. Where the file system
  // cannot exchange two names, the old page gets a second name there first.
  std::vector<Retired> retired;
  for (const std::string& name : set.finished) {
    if (is_regular(target, name)) {
      if (renameat2(staging, name.c_str(), target, name.c_str(), RENAME_EXCHANGE) == 0) {
        retired.push_back({staging, name});
        continue;
      }
      if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return StageError::write_failed;
      std::string second_name = ".replaced." + name;
      if (linkat(target, name.c_str(), staging, second_name.c_str(), 0) == 0) {
        retired.push_back({staging, std::move(second_name)});
      }
    }
    if (renameat(staging, name.c_str(), target, name.c_str()) != 0) return StageError::write_failed;
  }
  for (std::string& name : entries_of(target)) {
    if (stale(name) && set.finished_names.count(name) == 0 && is_regular(target, name)) {
      retired.push_back({target, std::move(name)});
    }
  }
  const bool changed = !set.finished.empty() || !retired.empty();
  remove_all(retired);
  set.remove();
  // The renames and removals themselves reach the disk with the directory.
  if (changed) fsync(target);
  return StageError::none;
}

bool StagedPages::has_page(const std::string& name) const { return is_regular(impl_->target.get(), name); }

std::optional<std::string> StagedPages::page_tail(const std::string& name, std::size_t size) const {
  const int target = impl_->target.get();
  if (!is_regular(target, name)) return std::nullopt;
  FileDescriptor page(openat(target, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  if (!page || fstat(page.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      info.st_size < static_cast<off_t>(size)) {
    return std::nullopt;
  }
  std::string tail(size, '\0');
  std::size_t got = 0;
  while (got < size) {
    const ssize_t done = pread(page.get(), tail.data() + got, size - got,
                               info.st_size - static_cast<off_t>(size) + static_cast<off_t>(got));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return std::nullopt;
    got += static_cast<std::size_t>(done);
  }
  return tail;
}

void StagedPages::keep(const std::string& name) {
  const std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->finished_names.insert(name);
}

FileDescriptor StagedPages::scratch_file() const {
  const int staging = impl_->staging.get();
  if (staging < 0) return FileDescriptor();
  FileDescriptor file(openat(staging, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (file || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return file;
  // Without unnamed files: a name of its own in the private staging directory, removed
  // at once.
  for (int attempt = 0; attempt < kStagingAttempts; ++attempt) {
    const std::string name = ".scratch." + staging_name().substr(kStagingPrefix.size());
    file.reset(openat(staging, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (file) {
      unlinkat(staging, name.c_str(), 0);
      return file;
    }
    if (errno != EEXIST) break;
  }
  return FileDescriptor();
}

const std::string& StagedPages::directory() const { return impl_->directory; }

}  // namespace platform
