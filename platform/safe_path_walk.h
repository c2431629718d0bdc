#pragma once
// Walking a host path one component at a time from held directory descriptors, so
// that what a run finally opens, creates or replaces is what the walk looked at, and
// no symbolic link on the way is followed unless link_owner_rule.h allows it.
//
// Rule: the walk starts at the root (an absolute path) or at the given directory. Each
// component is opened with O_PATH|O_NOFOLLOW relative to the directory reached so far
// and looked at through that descriptor. A symbolic link, at any component the last
// included, is followed only when its owner is the run's user or root: its text then
// takes the place of the component (an absolute one from the root, a relative one from
// the link's directory), at most kMostLinksFollowed links in all, as the kernel allows;
// a link of anyone else ends the walk (refused_link). "." and ".." are taken as the
// directory itself and its parent, as the kernel takes them. Every component but the
// last must be a directory. The last need not exist: the walk then ends in the
// directory that would hold it, also at the end of a link that points at nothing yet.
// A path that ends with a slash ends in the directory it names, whose name is then ".".
#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace platform {

enum class WalkFailure {
  none,
  missing,          // a directory on the way does not exist
  refused_link,     // a link that the rule does not allow
  not_a_directory,  // a component before the last is no directory
  too_many_links,   // the links go round, or lead on for too long
  other,            // not searchable, a name too long, ...
};

inline constexpr int kMostLinksFollowed = 40;

/// Where a walk ends: the directory that holds the last entry, held open (O_PATH), and
/// that entry's name there, which is never a link.
struct PathEnd {
  FileDescriptor directory;
  std::string name;                   // never empty; "." when the path ends in a directory
  std::optional<struct stat> entry;   // what stands at `name`; none: nothing yet
};

/// Walks `host_path` from the working directory (or from the root). Empty, with the
/// reason in `failure`, when it cannot be walked; an empty path is missing.
std::optional<PathEnd> walk_path(std::string_view host_path, WalkFailure& failure);

/// The same from the directory `start` (any descriptor of a directory, O_PATH ones
/// included), for a name or relative path found inside it.
std::optional<PathEnd> walk_path_at(int start, std::string_view path, WalkFailure& failure);

/// Opens what `end` names with `flags` (O_NOFOLLOW and O_CLOEXEC are added, so that
/// something put there after the walk that is a link fails to open). Invalid, with
/// errno set, when it cannot be opened.
FileDescriptor open_walked(const PathEnd& end, int flags);

/// Opens the directory that `host_path` names (O_RDONLY|O_DIRECTORY) after the walk.
/// Invalid, with the reason in `failure` (not_a_directory for something else at the
/// end, missing for nothing there), when it cannot be opened.
FileDescriptor open_directory(std::string_view host_path, WalkFailure& failure);

}  // namespace platform
