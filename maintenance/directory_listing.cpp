#include "maintenance/directory_listing.h"
// A directory is listed in two steps: its names first, then the status of each entry.
// The status costs the kernel a look-up of the name for every entry, and for a large
// directory that is most of the listing, so that step is shared among a few threads,
// each taking its own part of the entries.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

#include "maintenance/parallel_work.h"

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

/// An open file descriptor, closed when it goes.
struct FileDescriptor {
  explicit FileDescriptor(int descriptor) : fd(descriptor) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) close(fd);
  }
  int fd;
};

std::string reason(int error) { return std::strerror(error); }

// Entries that are worth one more thread, and the most threads.
constexpr std::size_t kEntriesPerThread = 8192;
constexpr std::size_t kMostThreads = 4;

/// The status of each entry, looked up by name in the directory `dir_fd`. An entry whose
/// status cannot be had (removed meanwhile, say) stays no regular file.
void read_status(int dir_fd, std::span<DirectoryEntry> entries) {
  for (DirectoryEntry& entry : entries) {
    struct stat file {};
    if (fstatat(dir_fd, entry.name.c_str(), &file, 0) != 0) continue;
    entry.regular = S_ISREG(file.st_mode);
    entry.size = static_cast<std::int64_t>(file.st_size);
    entry.modified = static_cast<std::int64_t>(file.st_mtim.tv_sec);
  }
}

void read_statuses(int dir_fd, std::vector<DirectoryEntry>& entries) {
  const std::size_t threads = std::clamp<std::size_t>(entries.size() / kEntriesPerThread, 1, kMostThreads);
  const std::size_t share = (entries.size() + threads - 1) / threads;
  run_in_parallel(threads, [&](std::size_t part) {
    const std::size_t begin = std::min(entries.size(), part * share);
    read_status(dir_fd, std::span<DirectoryEntry>(entries).subspan(begin, std::min(share, entries.size() - begin)));
  });
}

}  // namespace

std::string path_in(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  const bool slash = directory.back() != '/';
  std::string path;
  path.reserve(directory.size() + (slash ? 1 : 0) + name.size());
  path += directory;
  if (slash) path += '/';
  path += name;
  return path;
}

Result<DirectoryListing> list_directory(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return Failure{path + ": no such directory"};
    return Failure{path + ": " + reason(errno)};
  }
  if (!S_ISDIR(info.st_mode)) return Failure{path + ": not a directory"};

  std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
  if (!dir) return Failure{path + ": cannot be read: " + reason(errno)};
  const int dir_fd = dirfd(dir.get());

  DirectoryListing listing;
  listing.path = path;
  errno = 0;
  while (const dirent* item = readdir(dir.get())) {
    const std::string_view name = item->d_name;
    if (name == "." || name == "..") continue;
    listing.entries.emplace_back().name = name;
    errno = 0;
  }
  if (errno != 0) return Failure{path + ": cannot be read: " + reason(errno)};
  read_statuses(dir_fd, listing.entries);
  return listing;
}

Result<std::string> read_whole_file(const std::string& path) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return Failure{path + ": cannot be read: " + reason(errno)};
  const int fd = file.fd;
  // Read into a string of the file's size, growing it should the file have grown.
  struct stat info {};
  const std::size_t expected =
      fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) : 0;
  std::string content(expected + 1, '\0');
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
