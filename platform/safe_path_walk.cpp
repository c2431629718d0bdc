/*
 * Resolves a path to a held directory descriptor plus one final name, and opens that name relative
 * to the descriptor, so a directory renamed meanwhile cannot redirect the open. walk_path() and
 * open_path_at() both go through walk_path_at(), which checks the path and hands a descriptor of
 * the start to walk(), where components are opened and links expanded in a loop. open_walked()
 * does the final open for open_directory() and open_path_at(). Failures travel as a WalkFailure
 * kind with the errno beside it, except a refused link, which carries its name and owner instead.
 */
#include "platform/safe_path_walk.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/link_owner_rule.h"

namespace platform {
namespace {

// With O_PATH, O_NOFOLLOW yields a descriptor of the link itself instead of ELOOP, so type and
// owner can be checked on the very object opened. O_PATH also needs no read permission and does
// not wait on a FIFO.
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
  // readlinkat cuts a long text without an error, so a result that fills the buffer may be
  // incomplete and is rejected.
  if (size <= 0 || static_cast<std::size_t>(size) >= text.size()) return std::nullopt;
  text.resize(static_cast<std::size_t>(size));
  return text;
}

/// How a walk fails: its kind, and the errno behind it.
struct Trouble {
  WalkFailure failure;
  int error;
};

Trouble trouble_of(int error) { return {failure_of(error), error}; }

/// "directory/name", where an empty directory is the start of the walk.
std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::optional<PathEnd> walk(FileDescriptor directory, std::string todo, WalkFailure& failure, WalkDetail* detail) {
  WalkDetail ignored;
  WalkDetail& more = detail != nullptr ? *detail : ignored;
  more = WalkDetail{};
  failure = WalkFailure::none;
  const auto fail = [&](Trouble trouble) -> std::optional<PathEnd> {
    failure = trouble.failure;
    more.error = trouble.error;
    return std::nullopt;
  };
  std::string walked;  // the directory reached so far as a path, for the name of a refused link
  int links = 0;
  std::size_t pos = 0;
  while (true) {
    if (pos < todo.size() && todo[pos] == '/') {
      directory.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
      if (!directory) return fail(trouble_of(errno));
      walked = "/";
      while (pos < todo.size() && todo[pos] == '/') ++pos;
    }
    if (pos >= todo.size()) {
      // The path ends in the directory reached: the entry is that directory itself.
      struct stat info {};
      if (fstat(directory.get(), &info) != 0) return fail(trouble_of(errno));
      return PathEnd{std::move(directory), ".", info};
    }
    std::size_t end = todo.find('/', pos);
    if (end == std::string::npos) end = todo.size();
    const std::string component = todo.substr(pos, end - pos);
    std::size_t next = end;
    while (next < todo.size() && todo[next] == '/') ++next;
    // For "dir/", `end` is 3 and the size 4, so dir is not last: it must be a directory, is
    // entered, and the next pass returns it as ".".
    const bool last = end == todo.size();  // a trailing slash goes on to "." below

    FileDescriptor entry(::openat(directory.get(), component.c_str(), kPathFlags));
    if (!entry) {
      if (errno == ENOENT && last) return PathEnd{std::move(directory), component, std::nullopt};
      return fail(trouble_of(errno));
    }
    struct stat info {};
    if (fstat(entry.get(), &info) != 0) return fail(trouble_of(errno));
    if (S_ISLNK(info.st_mode)) {
      if (!link_may_be_followed(info)) {
        more.refused_link = joined(walked, component);
        more.link_owner = info.st_uid;
        return fail({WalkFailure::refused_link, 0});
      }
      if (++links > kMostLinksFollowed) return fail({WalkFailure::too_many_links, ELOOP});
      std::optional<std::string> text = link_text(entry.get());
      if (!text) return fail({WalkFailure::other, ENAMETOOLONG});
      // The link's text takes the component's place; what follows it stays.
      if (end < todo.size()) *text += todo.substr(end);
      todo = std::move(*text);
      pos = 0;
      continue;
    }
    if (last) return PathEnd{std::move(directory), component, info};
    if (!S_ISDIR(info.st_mode)) return fail({WalkFailure::not_a_directory, ENOTDIR});
    directory = std::move(entry);
    // Leaving "." out makes a link met through "./link" be reported as "link". The text serves
    // messages only; nothing is opened by it.
    if (component != ".") walked = joined(walked, component);
    pos = next;
  }
}

}  // namespace

std::optional<PathEnd> walk_path_at(int start, std::string_view path, WalkFailure& failure, WalkDetail* detail) {
  if (detail != nullptr) *detail = WalkDetail{};
  // A NUL inside the path would end it early at c_str(), and a shorter name than the one asked for
  // would be opened.
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    failure = WalkFailure::missing;
    if (detail != nullptr) detail->error = ENOENT;
    return std::nullopt;
  }
  // The walk gets its own descriptor, so `start` stays the caller's. This open comes first for an
  // absolute path too, so `start` must be usable even then.
  FileDescriptor directory(::openat(start, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!directory) {
    failure = failure_of(errno);
    if (detail != nullptr) detail->error = errno;
    return std::nullopt;
  }
  return walk(std::move(directory), std::string(path), failure, detail);
}

std::optional<PathEnd> walk_path(std::string_view host_path, WalkFailure& failure, WalkDetail* detail) {
  return walk_path_at(AT_FDCWD, host_path, failure, detail);
}

// No mode is passed on, so `flags` must not contain O_CREAT or O_TMPFILE.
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


std::string OpenedPath::reason(std::string_view path) const {
  // walk() leaves the errno at 0 for a refused link, so that text has to come from the owner.
  if (failure != WalkFailure::refused_link) return std::strerror(detail.error);
  return (detail.refused_link == path ? std::string() : detail.refused_link + ": ") +
         refused_link_text(detail.link_owner);
}

OpenedPath open_path_at(int start, std::string_view path, int flags) {
  OpenedPath opened;
  // Moves `opened` out, so its result must be returned at once and `opened` not used again.
  const auto failed = [&opened](int error) {
    opened.failure = failure_of(error);
    opened.detail.error = error;
    return std::move(opened);
  };
  // One name: the only link on the way can be the name itself, which O_NOFOLLOW does
  // not open (ELOOP; ENOTDIR with O_DIRECTORY). Most names are none, and cost one call.
  if ((flags & O_PATH) == 0 && !path.empty() && path.find('/') == std::string_view::npos &&
      path.find('\0') == std::string_view::npos) {
    opened.fd.reset(::openat(start, std::string(path).c_str(), flags | O_NOFOLLOW | O_CLOEXEC));
    if (opened.fd) return opened;
    // These two errors do not tell a link from a plain file where a directory was wanted; the walk
    // below decides which it is.
    if (errno != ELOOP && errno != ENOTDIR) return failed(errno);
  }
  for (int walks = 0;; ++walks) {
    std::optional<PathEnd> end = walk_path_at(start, path, opened.failure, &opened.detail);
    if (!end) return opened;
    opened.fd = open_walked(*end, flags);
    bool replaced = false;  // by a link, after the walk looked at the entry
    if (!opened.fd) {
      const int error = errno;
      // ENOTDIR means a replacement only if the walk saw a directory here. For a regular file
      // opened with O_DIRECTORY it is the true answer, and walking again would not change it.
      replaced = error == ELOOP || (error == ENOTDIR && end->entry && S_ISDIR(end->entry->st_mode));
      if (!replaced || walks == kMostLinksFollowed) return failed(error);
    } else if ((flags & O_PATH) != 0) {
      struct stat info {};
      if (fstat(opened.fd.get(), &info) != 0) return failed(errno);
      // With O_PATH, opening a link succeeds despite O_NOFOLLOW, so a replacement shows only in
      // the type of what was opened.
      replaced = S_ISLNK(info.st_mode);
      if (replaced) {
        // ok() looks at the descriptor alone, so the link's must be gone before a failure is
        // returned.
        opened.fd.reset();
        if (walks == kMostLinksFollowed) return failed(ELOOP);
      }
    }
    if (!replaced) return opened;
  }
}

}  // namespace platform
