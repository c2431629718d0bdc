#pragma once
// Opening what an import reads (a directory, a description file, an archive) when other
// users may own the directories on the way: the board's user owns the upload
// directory, and a run of root's must not read through a link that user planted.
//   - A symbolic link is followed only when it belongs to the user the run runs as
//     (the effective user) or to root; a link of anyone else is refused, wherever on
//     the path it stands.
//   - The path is walked one component at a time, each looked up relative to the
//     directory reached before it, so that nothing is looked up twice by name and no
//     link is followed unchecked; a link's target is walked the same way (at most 40
//     links, as the kernel allows).
//   - The last component is opened with O_NOFOLLOW added to the caller's flags: with
//     O_NONBLOCK, a FIFO or device standing where a file was is opened without waiting,
//     and the caller's fstat then tells it is no regular file.
#include <sys/types.h>

#include <string>
#include <string_view>

#include "maintenance/common/descriptor.h"

/// Whether a symbolic link of `owner` may be followed.
bool may_follow_link(uid_t owner);

/// What open_following_allowed_links found.
struct OpenedPath {
  Descriptor fd;             ///< valid when opened
  int error = 0;             ///< errno when not opened and no link was refused
  std::string refused_link;  ///< the link refused, as the walk reached it; empty for none
  uid_t link_owner = 0;      ///< of the refused link

  bool ok() const { return fd.valid(); }
  /// Why `path` (as it was asked for) was not opened: "symbolic link of another user
  /// (uid 1000), not followed", preceded by the link when it is not `path` itself, or
  /// the system's text of `error`.
  std::string reason(std::string_view path) const;
};

/// Opens `path`, relative to the directory `directory` (a descriptor, or AT_FDCWD),
/// with `flags` (O_NOFOLLOW and O_CLOEXEC added), following only the links that may be
/// followed. With O_PATH in `flags`, a last component that is a link is followed too.
OpenedPath open_following_allowed_links(int directory, const std::string& path, int flags);

/// The text of a refused link of `owner`: "symbolic link of another user (uid N), not followed".
std::string refused_link_text(uid_t owner);
