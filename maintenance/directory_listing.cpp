#include "maintenance/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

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
    DirectoryEntry& entry = listing.entries.emplace_back();
    entry.name = name;
    struct stat file {};
    if (fstatat(dir_fd, item->d_name, &file, 0) == 0) {
      entry.regular = S_ISREG(file.st_mode);
      entry.size = static_cast<std::int64_t>(file.st_size);
      entry.modified = static_cast<std::int64_t>(file.st_mtim.tv_sec);
    }
    errno = 0;
  }
  if (errno != 0) return Failure{path + ": cannot be read: " + reason(errno)};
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
