#include "maintenance/import/directory_listing.h"
// Listing a directory: its names are read, and the status of each entry is looked up by
// name. The look-up is the kernel's work for every entry, and for a large directory most
// of the listing, so it is done by other threads while the names are being read:
//   - the names are read in blocks of kBlockEntries entries; each full block is handed
//     to the look-ups, and the first kMostHelpers blocks start a thread each for them;
//   - after the last name, the reading thread looks up the statuses of the blocks left,
//     waits for the helpers, and joins the blocks in the order they were read.
// A directory of fewer entries than a block starts no thread. When no thread can be
// started, the reading thread does all the look-ups itself.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "maintenance/common/path_in.h"
#include "platform/file_descriptor.h"
#include "platform/safe_path_walk.h"

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

std::string reason(int error) { return std::strerror(error); }

constexpr std::size_t kBlockEntries = 4096;
constexpr std::size_t kMostHelpers = 3;

using Block = std::vector<DirectoryEntry>;

/// The status of each entry, looked up by name in the directory `dir_fd`; a link is
/// followed as the link rule says. An entry whose status cannot be had (removed
/// meanwhile, say) stays no regular file.
void read_status(int dir_fd, Block& entries) {
  for (DirectoryEntry& entry : entries) {
    struct stat file {};
    if (fstatat(dir_fd, entry.name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISLNK(file.st_mode)) {
      const platform::OpenedPath target = platform::open_path_at(dir_fd, entry.name, O_PATH);
      entry.refused_link = target.failure == platform::WalkFailure::refused_link;
      if (!target.ok() || fstat(target.fd.get(), &file) != 0) continue;
    }
    entry.regular = S_ISREG(file.st_mode);
    entry.directory = S_ISDIR(file.st_mode);
    entry.size = static_cast<std::int64_t>(file.st_size);
    entry.modified = static_cast<std::int64_t>(file.st_mtim.tv_sec);
  }
}


/// The blocks of entries read so far, and the threads that look up their statuses.
class StatusLookups {
 public:
  explicit StatusLookups(int dir_fd) : dir_fd_(dir_fd) {}
  StatusLookups(const StatusLookups&) = delete;
  StatusLookups& operator=(const StatusLookups&) = delete;
  ~StatusLookups() { stop_helpers(); }

  /// A full block, to be looked up by the helpers.
  void add(Block block) {
    {
      const std::lock_guard lock(mutex_);
      blocks_.push_back(std::move(block));
    }
    more_.notify_one();
    if (helpers_.size() < kMostHelpers) {
      try {
        helpers_.emplace_back([this] { look_up(); });
      } catch (const std::system_error&) {
        // No thread to be had: finish() does the look-ups.
      }
    }
  }

  /// The last block; then every entry read, with its status, in the order read.
  Block finish(Block last) {
    {
      const std::lock_guard lock(mutex_);
      blocks_.push_back(std::move(last));
      all_added_ = true;
    }
    more_.notify_all();
    look_up();
    stop_helpers();
    std::size_t count = 0;
    for (const Block& block : blocks_) count += block.size();
    Block entries;
    entries.reserve(count);
    for (Block& block : blocks_) std::move(block.begin(), block.end(), std::back_inserter(entries));
    return entries;
  }

 private:
  /// Looks up the blocks not yet taken until all have been added and taken.
  void look_up() {
    while (Block* block = take()) read_status(dir_fd_, *block);
  }

  Block* take() {
    std::unique_lock lock(mutex_);
    more_.wait(lock, [this] { return taken_ < blocks_.size() || all_added_; });
    // A deque keeps its elements in place as it grows.
    return taken_ < blocks_.size() ? &blocks_[taken_++] : nullptr;
  }

  void stop_helpers() {
    {
      const std::lock_guard lock(mutex_);
      all_added_ = true;
    }
    more_.notify_all();
    helpers_.clear();  // joins them
  }

  const int dir_fd_;
  std::mutex mutex_;
  std::condition_variable more_;
  std::deque<Block> blocks_;
  std::size_t taken_ = 0;
  bool all_added_ = false;
  std::vector<std::jthread> helpers_;  // last: joined before the rest goes
};

}  // namespace

Result<DirectoryListing> list_directory(const std::string& path) {
  platform::OpenedPath opened = platform::open_path_at(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (!opened.ok()) {
    const bool refused = opened.failure == platform::WalkFailure::refused_link;
    if (!refused && opened.detail.error == ENOENT) return Failure{path + ": no such directory"};
    if (!refused && opened.detail.error == ENOTDIR) return Failure{path + ": not a directory"};
    return Failure{path + ": " + opened.reason(path)};
  }
  const int dir_fd = opened.fd.get();
  // The stream owns a copy of the descriptor; the copy is closed here when no stream
  // could be made of it.
  platform::FileDescriptor copy(fcntl(dir_fd, F_DUPFD_CLOEXEC, 0));
  std::unique_ptr<DIR, DirCloser> dir(copy ? fdopendir(copy.get()) : nullptr);
  if (!dir) return Failure{path + ": cannot be read: " + reason(errno)};
  copy.release();

  StatusLookups statuses(dir_fd);
  Block block;
  errno = 0;
  while (const dirent* item = readdir(dir.get())) {
    const std::string_view name = item->d_name;
    if (name != "." && name != "..") {
      if (block.empty()) block.reserve(kBlockEntries);
      block.emplace_back().name = name;
      if (block.size() == kBlockEntries) {
        statuses.add(std::move(block));
        block.clear();  // moved from: valid, but not necessarily empty
      }
    }
    errno = 0;
  }
  if (errno != 0) return Failure{path + ": cannot be read: " + reason(errno)};

  DirectoryListing listing;
  listing.path = path;
  listing.entries = statuses.finish(std::move(block));
  for (std::size_t i = 0; i < listing.entries.size(); ++i) {
    if (!listing.entries[i].refused_link) continue;
    const std::string& name = listing.entries[i].name;
    const platform::OpenedPath again = platform::open_path_at(dir_fd, name, O_PATH);
    listing.refused.push_back(RefusedLink{i, again.failure != platform::WalkFailure::refused_link
                                                 ? "symbolic link that changed while it was looked at, not followed"
                                                 : again.reason(name)});
  }
  std::sort(listing.refused.begin(), listing.refused.end(), [&listing](const RefusedLink& a, const RefusedLink& b) {
    return listing.entries[a.entry].name < listing.entries[b.entry].name;
  });
  listing.directory = std::move(opened.fd);
  return listing;
}

Result<std::string> read_whole_file(const DirectoryListing& listing, const std::string& name) {
  const std::string path = path_in(listing.path, name);
  const platform::OpenedPath opened =
      platform::open_path_at(listing.directory.get(), name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!opened.ok()) return Failure{path + ": cannot be read: " + opened.reason(name)};
  const int fd = opened.fd.get();
  // Read into a string of the file's size, growing it should the file have grown.
  struct stat info {};
  if (fstat(fd, &info) != 0) return Failure{path + ": cannot be read: " + reason(errno)};
  if (!S_ISREG(info.st_mode)) return Failure{path + ": not a regular file"};
  std::string content(static_cast<std::size_t>(info.st_size) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == content.size()) content.resize(2 * content.size());
    const ssize_t got = read(fd, content.data() + filled, content.size() - filled);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure{path + ": cannot be read: " + reason(errno)};
    }
    filled += static_cast<std::size_t>(got);
  }
  content.resize(filled);
  return content;
}
