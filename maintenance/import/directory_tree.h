#pragma once
// The walk of a directory and, when asked, of the tree below it:
//   - each directory is listed (directory_listing.h: opened by the link rule, so that a
//     link to a directory is entered only as the rule allows) and handed on with its
//     place below the root: '' for the root, "a/b" below it ('/'-separated);
//   - depth first: a directory's subdirectories come after it, in name order ignoring
//     ASCII case (byte order breaking ties), each with all of its tree before the next;
//   - a directory reached a second time (a link back up the tree, or two links to one
//     directory) is told and not walked again, so that the walk ends on any tree.
#include <functional>
#include <string>

#include "maintenance/common/result.h"
#include "maintenance/import/directory_listing.h"

struct TreeWalk {
  /// Which subdirectories are entered (never called without `recursive`).
  std::function<bool(const DirectoryEntry&)> enter;
  /// Takes each directory; a failure ends the walk with it.
  std::function<Status(const DirectoryListing&, const std::string& relative)> visit;
  /// A directory reached again at `path`, first reached at `first`.
  std::function<void(const std::string& path, const std::string& first)> reached_again;
};

/// Walks `root` (alone unless `recursive`). A directory that cannot be listed is a
/// failure, the root's with list_directory's message.
Status walk_directories(const std::string& root, bool recursive, const TreeWalk& walk);
