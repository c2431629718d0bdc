/*
 * Opens a path by walking its components in a queue, holding a descriptor for the directory
 * reached so far. Each component is opened without following it and judged by fstat on that same
 * descriptor, so the owner checked is that of the very link whose target is then read. An allowed
 * link puts its target's components at the front of the queue; a refused one ends the walk with
 * its name and owner in the result.
 */
#include "maintenance/common/link_rule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

namespace {

constexpr int kMostLinks = 40;

// Empty components vanish, so "a//b/" gives "a" and "b" and a trailing slash has no effect.
std::deque<std::string> parts_of(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

/// The target of the link open (O_PATH) at `link`; empty when it cannot be read.
std::string link_target(int link) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t got = readlinkat(link, "", target.data(), target.size());
    if (got < 0) return {};
    // readlinkat cuts a long target without an error, so a completely filled buffer may hold only
    // part of it: a target of 256 bytes is read again with 512.
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

}  // namespace

bool may_follow_link(uid_t owner) { return owner == 0 || owner == geteuid(); }

std::string refused_link_text(uid_t owner) {
  return "symbolic link of another user (uid " + std::to_string(owner) + "), not followed";
}

std::string OpenedPath::reason(std::string_view path) const {
  if (refused_link.empty()) return std::strerror(error);
  return (refused_link == path ? std::string() : refused_link + ": ") + refused_link_text(link_owner);
}

OpenedPath open_following_allowed_links(int directory, const std::string& path, int flags) {
  OpenedPath opened;
  flags |= O_CLOEXEC;
  Descriptor reached;  // the directory reached so far; while invalid, `directory` itself
  // Borrowed, never closed here: it is either the caller's descriptor or the one that `reached`
  // owns.
  int at = directory;
  std::string walked;  // that directory as a path, for the name of a refused link
  const auto fail = [&opened](int error) {
    opened.error = error;
    return std::move(opened);
  };
  const auto start_at_root = [&] {
    reached.reset(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    at = reached.get();
    walked = "/";
    return reached.valid();
  };
  if (path.empty()) return fail(ENOENT);
  std::deque<std::string> parts = parts_of(path);
  if (path.front() == '/' && !start_at_root()) return fail(errno);
  // A path of slashes alone, such as "/", has no components; "." opens the directory itself.
  if (parts.empty()) parts.emplace_back(".");

  int links = 0;
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    if (part == "." && !last) continue;
    Descriptor step;
    int open_error = 0;
    if (last) {
      step.reset(openat(at, part.c_str(), flags | O_NOFOLLOW));
      // A link gives ELOOP, or ENOTDIR when a directory was asked for.
      open_error = step.valid() ? 0 : errno;
      // ELOOP and ENOTDIR are not final yet: the component may be a link that is allowed, which
      // the O_PATH open below finds out.
      if (!step.valid() && open_error != ELOOP && open_error != ENOTDIR) return fail(open_error);
      struct stat status {};
      // With O_PATH, O_NOFOLLOW does not fail on a link but opens the link itself, so only fstat
      // can tell; such a step is kept and handled as a link below.
      if (step.valid() && ((flags & O_PATH) == 0 || (fstat(step.get(), &status) == 0 && !S_ISLNK(status.st_mode)))) {
        opened.fd = std::move(step);
        return opened;
      }
    }
    if (!step.valid()) step.reset(openat(at, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!step.valid() || fstat(step.get(), &status) != 0) return fail(errno);
    if (S_ISLNK(status.st_mode)) {
      if (!may_follow_link(status.st_uid)) {
        opened.refused_link = joined(walked, part);
        opened.link_owner = status.st_uid;
        return opened;
      }
      if (++links > kMostLinks) return fail(ELOOP);
      const std::string target = link_target(step.get());
      if (target.empty()) return fail(ENOENT);
      std::deque<std::string> target_parts = parts_of(target);
      if (target_parts.empty()) target_parts.emplace_back(".");
      // The target goes ahead of what is left: with "own-dir" leading to "real/sub",
      // "own-dir/file" continues as "real", "sub", "file". `at` has not moved, so a relative
      // target starts in the directory that holds the link.
      parts.insert(parts.begin(), target_parts.begin(), target_parts.end());
      if (target.front() == '/' && !start_at_root()) return fail(errno);
      continue;
    }
    if (last) {
      // Not a link, so the caller's O_DIRECTORY was what failed.
      if (open_error == ENOTDIR) return fail(ENOTDIR);
      // A link when it was opened, none now: it was replaced meanwhile; look again.
      if (++links > kMostLinks) return fail(ELOOP);
      // The retry counts as a link, so a name that keeps being replaced cannot hold the loop for
      // ever.
      parts.push_front(std::move(part));
      continue;
    }
    if (!S_ISDIR(status.st_mode)) return fail(ENOTDIR);
    walked = joined(walked, part);
    // Closes the previous directory, which is no longer needed once `step` is open; `at` must then
    // be taken from `reached`, as the move empties `step`.
    reached = std::move(step);
    at = reached.get();
  }
  return fail(ENOENT);  // not reached: the last part returns
}
