// The staging directory is a hidden directory made with mkdtemp inside the target
// directory, so that every rename stays within one file system and is atomic: a
// reader of any one page sees either the whole old page or the whole new one. The
// pages are flushed to the disk before the first rename (their writing is started
// while they are written, and one syncfs waits for the rest), so that after a crash
// a page in place is whole. Pages are created with mode 0666, so the umask gives them
// the permissions of any new file; the staging directory itself is private (0700).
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
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/path_resolver.h"

namespace platform {
namespace {

constexpr std::size_t kBufferSize = 128 * 1024;
constexpr std::uint64_t kWritebackChunk = 8 * 1024 * 1024;
constexpr mode_t kNewFileMode = 0666;
constexpr const char* kStagingPattern = "/.web-pages.XXXXXX";

bool is_regular_or_absent(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISREG(info.st_mode);
}

bool is_regular(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

/// Removes every entry of the staging directory, then the directory.
void remove_staging(const std::string& staging) {
  if (DIR* dir = opendir(staging.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((staging + '/' + name).c_str());
    }
    closedir(dir);
  }
  rmdir(staging.c_str());
}

/// What the set and its pages share.
struct StageState {
  std::string directory;  // host path of the target directory
  std::string staging;    // host path of the staging directory; empty once removed
  std::mutex mutex;  // guards what follows: pages are finished on several threads
  std::vector<std::string> finished;
  std::unordered_set<std::string> finished_names;
  bool failed = false;

  ~StageState() {
    if (!staging.empty()) remove_staging(staging);
  }
  std::string staged_path(std::string_view name) const { return staging + '/' + std::string(name); }
  std::string target_path(std::string_view name) const { return directory + '/' + std::string(name); }
};

/// Removes the files at `paths`, on several threads when there are many: where the
/// file system discards freed blocks at once (mounted with `discard`), each removal of
/// a written page waits for the disk, and removals side by side overlap those waits.
void remove_all(const std::vector<std::string>& paths) {
  constexpr std::size_t kPerThread = 32;
  constexpr std::size_t kMaxThreads = 8;
  const std::size_t threads = std::min(kMaxThreads, (paths.size() + kPerThread - 1) / kPerThread);
  if (threads <= 1) {
    for (const std::string& path : paths) unlink(path.c_str());
    return;
  }
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t) {
    workers.emplace_back([&paths, t, threads] {
      for (std::size_t i = t; i < paths.size(); i += threads) unlink(paths[i].c_str());
    });
  }
  for (std::thread& worker : workers) worker.join();
}

}  // namespace

struct StagedPages::Impl : StageState {};

struct StagedPage::Impl {
  StageState* set = nullptr;
  std::string name;
  int fd = -1;
  std::unique_ptr<char[]> buffer = std::make_unique<char[]>(kBufferSize);
  std::size_t used = 0;
  std::uint64_t written = 0;
  std::uint64_t writeback = 0;
  bool failed = false;
  bool finished = false;

  ~Impl() {
    if (fd >= 0) close(fd);
    if (!finished && set != nullptr && !set->staging.empty()) {
      unlink(set->staged_path(name).c_str());
    }
  }

  void write_all(const char* data, std::size_t size) {
    while (size > 0 && !failed) {
      const ssize_t done = ::write(fd, data, size);
      if (done < 0) {
        if (errno == EINTR) continue;
        failed = true;
        return;
      }
      data += done;
      size -= static_cast<std::size_t>(done);
      written += static_cast<std::uint64_t>(done);
    }
  }

  /// Starts the disk writes of what has been written so far (only a hint: the sync on
  /// commit waits for everything).
  void start_writeback() {
    if (written == writeback) return;
    sync_file_range(fd, static_cast<off_t>(writeback), static_cast<off_t>(written - writeback),
                    SYNC_FILE_RANGE_WRITE);
    writeback = written;
  }

  void flush() {
    if (used > 0) write_all(buffer.get(), used);
    used = 0;
    if (written - writeback >= kWritebackChunk) start_writeback();
  }
};

StagedPage::StagedPage(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
StagedPage::StagedPage(StagedPage&&) noexcept = default;
StagedPage& StagedPage::operator=(StagedPage&&) noexcept = default;
StagedPage::~StagedPage() = default;

void StagedPage::write(std::string_view bytes) {
  Impl& page = *impl_;
  if (page.failed) return;
  if (page.used + bytes.size() > kBufferSize) {
    page.flush();
    if (bytes.size() >= kBufferSize) {
      page.write_all(bytes.data(), bytes.size());
      return;
    }
  }
  std::memcpy(page.buffer.get() + page.used, bytes.data(), bytes.size());
  page.used += bytes.size();
}

StagedPages::StagedPages(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
StagedPages::StagedPages(StagedPages&&) noexcept = default;
StagedPages& StagedPages::operator=(StagedPages&&) noexcept = default;
StagedPages::~StagedPages() = default;

std::optional<StagedPages> StagedPages::create(std::string_view directory, StageError& error) {
  std::string host = resolve_path(directory);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  struct stat info {};
  if (host.empty() || host.find('\0') != std::string::npos || stat(host.c_str(), &info) != 0 ||
      !S_ISDIR(info.st_mode)) {
    error = StageError::missing_directory;
    return std::nullopt;
  }
  std::string staging = (host == "/" ? std::string() : host) + kStagingPattern;
  if (mkdtemp(staging.data()) == nullptr) {
    error = StageError::not_writable;
    return std::nullopt;
  }
  auto impl = std::make_unique<Impl>();
  impl->directory = host == "/" ? std::string() : std::move(host);
  impl->staging = std::move(staging);
  error = StageError::none;
  return StagedPages(std::move(impl));
}

StagedPage StagedPages::start(const std::string& name) {
  auto page = std::make_unique<StagedPage::Impl>();
  page->set = impl_.get();
  page->name = name;
  page->fd = ::open(impl_->staged_path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                    kNewFileMode);
  if (page->fd < 0) page->failed = true;
  return StagedPage(std::move(page));
}

void StagedPages::finish(StagedPage& staged) {
  StagedPage::Impl& page = *staged.impl_;
  if (!page.failed) page.flush();
  if (!page.failed) page.start_writeback();
  if (page.fd >= 0 && close(std::exchange(page.fd, -1)) != 0) page.failed = true;
  const std::lock_guard<std::mutex> lock(impl_->mutex);
  if (page.failed) {
    impl_->failed = true;
    return;
  }
  page.finished = true;
  if (impl_->finished_names.insert(page.name).second) impl_->finished.push_back(page.name);
}

StageError StagedPages::commit(const std::function<bool(std::string_view name)>& stale) {
  Impl& set = *impl_;
  if (set.failed) return StageError::write_failed;
  std::sort(set.finished.begin(), set.finished.end());  // in the same order whichever thread finished first
  {
    const int staging_fd = ::open(set.staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool synced = staging_fd >= 0 && syncfs(staging_fd) == 0;
    if (staging_fd >= 0) close(staging_fd);
    if (!synced) return StageError::write_failed;
  }
  for (const std::string& name : set.finished) {
    if (!is_regular_or_absent(set.target_path(name))) return StageError::not_a_regular_file;
  }
  // A page that is replaced trades places with the new one, so that it stays in the
  // staging directory and the renames free no blocks one by one. Where the file system
  // cannot exchange two names, the old page gets a second name there first.
  std::vector<std::string> retired;
  for (const std::string& name : set.finished) {
    const std::string staged = set.staged_path(name);
    const std::string target = set.target_path(name);
    if (is_regular(target)) {
      if (renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        retired.push_back(staged);
        continue;
      }
      if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return StageError::write_failed;
      std::string second_name = set.staging + "/.replaced." + name;
      if (link(target.c_str(), second_name.c_str()) == 0) retired.push_back(std::move(second_name));
    }
    if (rename(staged.c_str(), target.c_str()) != 0) return StageError::write_failed;
  }
  const std::string directory = set.directory.empty() ? "/" : set.directory;
  if (DIR* dir = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (stale(name) && set.finished_names.count(name) == 0 && is_regular(set.target_path(name))) {
        retired.push_back(set.target_path(name));
      }
    }
    closedir(dir);
  }
  remove_all(retired);
  remove_staging(set.staging);
  set.staging.clear();
  // The renames and removals themselves reach the disk with the directory.
  const int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0) {
    fsync(directory_fd);
    close(directory_fd);
  }
  return StageError::none;
}

const std::string& StagedPages::directory() const { return impl_->directory; }

}  // namespace platform
