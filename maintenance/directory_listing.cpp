#include "maintenance/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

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
  if (directory.back() == '/') return directory + name;
  return directory + "/" + name;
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
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = name;
    struct stat file {};
    if (fstatat(dir_fd, item->d_name, &file, 0) == 0) {
      entry.regular = S_ISREG(file.st_mode);
      entry.size = static_cast<std::int64_t>(file.st_size);
      entry.modified = static_cast<std::int64_t>(file.st_mtim.tv_sec);
    }
    listing.entries.push_back(std::move(entry));
    errno = 0;
  }
  if (errno != 0) return Failure{path + ": cannot be read: " + reason(errno)};
  return listing;
}

Result<std::string> read_whole_file(const std::string& path) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return Failure{path + ": cannot be read: " + reason(errno)};
  const int fd = file.fd;
  std::string content;
  char block[65536];
  for (;;) {
    const ssize_t got = read(fd, block, sizeof block);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return Failure{path + ": cannot be read: " + reason(errno)};
    }
    content.append(block, static_cast<std::size_t>(got));
  }
  return content;
}
