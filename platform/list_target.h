#pragma once
// What a list file replaces or creates, found by walking its path under the link rule.
//
// A list replaces only a regular file. The path is followed through symbolic links, as
// shell redirection would, also when the last link points at nothing yet: the list
// then is created where the link points, and the links stay. But a link is followed
// only when the link rule allows it (link_owner_rule.h: its owner is the run's user
// or root), at every component of the path; another user's link makes the list one
// that cannot be opened. The path is walked on held directory descriptors
// (safe_path_walk.h), and the list's directory stays held, so that everything made
// for the list is made relative to it: a directory renamed or replaced by a link after
// the walk cannot send the list elsewhere. Anything else at the end (a directory,
// device, FIFO or socket) is refused and left untouched, and so is a file that the run
// reads itself (the caller names those).
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

namespace platform {

struct ListTarget {
  FileDescriptor directory;             // the directory of the file to replace or create, held from the walk on
  std::string name;                     // the file's name there; never a link
  std::optional<struct stat> existing;  // the regular file there; none: a new list
};

/// What the list at `host_path` (a translated path) replaces or creates; empty when
/// the path cannot name a new file (trailing separator, "." or ".."), passes a link
/// that the link rule refuses, or leads to anything but a regular file or nothing, or
/// to one of `keep` (host paths, empty ones ignored): the same file, by device and
/// inode, under whatever name.
std::optional<ListTarget> find_list_target(const std::string& host_path, const std::vector<std::string>& keep);

}  // namespace platform
