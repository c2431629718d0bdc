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
//
// open_path_at() walks and opens in one step, for a reader of files found in
// directories that others may write (an import's upload directory): a name without a
// slash is opened at once with O_NOFOLLOW, and only when that meets a link (or fails
// for a directory asked for) is it walked; a link put in the place of the walked entry
// before it is opened sends the walk round again. Whatever the flags (O_NONBLOCK for
// a reader that must not wait on a FIFO or device, O_PATH to look at what a link leads
// to), the last component is opened with O_NOFOLLOW, so that what is opened is what
// the walk looked at.
#include <sys/stat.h>
#include <sys/types.h>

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

/// More about a walk that failed, for a message that names what failed.
struct WalkDetail {
  int error = 0;             // the system's errno behind any failure but refused_link
  std::string refused_link;  // refused_link: the link, as the walk reached it ("sub/link", "/abs/link")
  uid_t link_owner = 0;      // refused_link: its owner
};

/// Where a walk ends: the directory that holds the last entry, held open (O_PATH), and
/// that entry's name there, which is never a link.
struct PathEnd {
  FileDescriptor directory;
  std::string name;                   // never empty; "." when the path ends in a directory
  std::optional<struct stat> entry;   // what stands at `name`; none: nothing yet
};

/// Walks `host_path` from the working directory (or from the root). Empty, with the
/// reason in `failure` (and more in `*detail`, if given), when it cannot be walked; an
/// empty path is missing.
std::optional<PathEnd> walk_path(std::string_view host_path, WalkFailure& failure, WalkDetail* detail = nullptr);

/// The same from the directory `start` (any descriptor of a directory, O_PATH ones
/// included, or AT_FDCWD), for a name or relative path found inside it.
std::optional<PathEnd> walk_path_at(int start, std::string_view path, WalkFailure& failure,
                                    WalkDetail* detail = nullptr);

/// Opens what `end` names with `flags` (O_NOFOLLOW and O_CLOEXEC are added, so that
/// something put there after the walk that is a link fails to open). Invalid, with
/// errno set, when it cannot be opened.
FileDescriptor open_walked(const PathEnd& end, int flags);

/// Opens the directory that `host_path` names (O_RDONLY|O_DIRECTORY) after the walk.
/// Invalid, with the reason in `failure` (not_a_directory for something else at the
/// end, missing for nothing there), when it cannot be opened.
FileDescriptor open_directory(std::string_view host_path, WalkFailure& failure);

/// What open_path_at() opened, or why not.
struct OpenedPath {
  FileDescriptor fd;                        // valid when opened
  WalkFailure failure = WalkFailure::none;  // of the walk, or of the open after it (missing, other, ...)
  WalkDetail detail;

  bool ok() const { return fd.valid(); }
  /// Why `path` (as it was asked for) was not opened: "symbolic link of another user
  /// (uid 1000), not followed", preceded by "LINK: " when the link refused is not
  /// `path` itself, or the system's text of the error.
  std::string reason(std::string_view path) const;
};

/// Opens `path`, relative to `start` (a directory's descriptor, or AT_FDCWD), with
/// `flags` (O_NOFOLLOW and O_CLOEXEC added) after a walk by the link rule. With O_PATH,
/// what a link that may be followed leads to is opened, never the link itself.
OpenedPath open_path_at(int start, std::string_view path, int flags);

}  // namespace platform
