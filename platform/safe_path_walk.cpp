#include "platform/safe_path_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>

#include "platform/link_owner_rule.h"

namespace platform {
namespace {

constexpr int kPathFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

WalkFailure failure_of(int error) {
  switch (error) {
    case ENOENT:
      return WalkFailure::missing;
    case ENOTDIR:
      return WalkFailure::not_a_directory;
    case ELOOP:
      return WalkFailure::too_many_links;
    default:
      return WalkFailure::other;
  }
}

/// The text of the link open on `link` (O_PATH|O_NOFOLLOW); empty when it cannot be read.
std::optional<std::string> link_text(int link) {
  std::string text(PATH_MAX, '\0');
  const ssize_t size = readlinkat(link, "", text.data(), text.size());
  if (size <= 0 || static_cast<std::size_t>(size) >= text.size()) return std::nullopt;
  text.resize(static_cast<std::size_t>(size));
  return text;
}

std::optional<PathEnd> walk(FileDescriptor directory, std::string todo, WalkFailure& failure) {
  failure = WalkFailure::none;
  int links = 0;
  std::size_t pos = 0;
  while (true) {
    if (pos < todo.size() && todo[pos] == '/') {
      directory.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!directory) {
        failure = failure_of(errno);
        return std::nullopt;
      }
      while (pos < todo.size() && todo[pos] == '/') ++pos;
    }
    if (pos >= todo.size()) {
      // The path ends in the directory reached: the entry is that directory itself.
      struct stat info {};
      if (fstat(directory.get(), &info) != 0) {
        failure = failure_of(errno);
        return std::nullopt;
      }
      return PathEnd{std::move(directory), ".", info};
    }
    std::size_t end = todo.find('/', pos);
    if (end == std::string::npos) end = todo.size();
    const std::string component = todo.substr(pos, end - pos);
    std::size_t next = end;
    while (next < todo.size() && todo[next] == '/') ++next;
    const bool last = end == todo.size();  // a trailing slash goes on to "." below

    FileDescriptor entry(::openat(directory.get(), component.c_str(), kPathFlags));
    if (!entry) {
      if (errno == ENOENT && last) return PathEnd{std::move(directory), component, std::nullopt};
      failure = failure_of(errno);
      return std::nullopt;
    }
    struct stat info {};
    if (fstat(entry.get(), &info) != 0) {
      failure = failure_of(errno);
      return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
      if (!link_may_be_followed(info)) {
        failure = WalkFailure::refused_link;
        return std::nullopt;
      }
      if (++links > kMostLinksFollowed) {
        failure = WalkFailure::too_many_links;
        return std::nullopt;
      }
      std::optional<std::string> text = link_text(entry.get());
      if (!text) {
        failure = WalkFailure::other;
        return std::nullopt;
      }
      // The link's text takes the component's place; what follows it stays.
      if (end < todo.size()) *text += todo.substr(end);
      todo = std::move(*text);
      pos = 0;
      continue;
    }
    if (last) return PathEnd{std::move(directory), component, info};
    if (!S_ISDIR(info.st_mode)) {
      failure = WalkFailure::not_a_directory;
      return std::nullopt;
    }
    directory = std::move(entry);
    pos = next;
  }
}

}  // namespace

std::optional<PathEnd> walk_path_at(int start, std::string_view path, WalkFailure& failure) {
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    failure = WalkFailure::missing;
    return std::nullopt;
  }
  FileDescriptor directory(::openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory) {
    failure = failure_of(errno);
    return std::nullopt;
  }
  return walk(std::move(directory), std::string(path), failure);
}

std::optional<PathEnd> walk_path(std::string_view host_path, WalkFailure& failure) {
  return walk_path_at(AT_FDCWD, host_path, failure);
}

FileDescriptor open_walked(const PathEnd& end, int flags) {
  return FileDescriptor(::openat(end.directory.get(), end.name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
}

FileDescriptor open_directory(std::string_view host_path, WalkFailure& failure) {
  std::optional<PathEnd> end = walk_path(host_path, failure);
  if (!end) return FileDescriptor();
  if (!end->entry) {
    failure = WalkFailure::missing;
    return FileDescriptor();
  }
  if (!S_ISDIR(end->entry->st_mode)) {
    failure = WalkFailure::not_a_directory;
    return FileDescriptor();
  }
  FileDescriptor directory = open_walked(*end, O_RDONLY | O_DIRECTORY | O_NONBLOCK);
  if (!directory) failure = errno == ELOOP ? WalkFailure::refused_link : failure_of(errno);
  return directory;
}

}  // namespace platform
