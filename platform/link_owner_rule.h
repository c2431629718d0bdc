#pragma once
// Which symbolic links a run follows. Every run of either program meets paths in
// directories that others may write (the board's own user owns the upload, list and
// web directories, and runs may be root's), so a link is trusted only for who made it:
//
//   A symbolic link is followed only when it belongs to the user the process runs as
//   (its effective user id) or to root. A link of anyone else is refused.
//
// A link of root or of the run's own user says where its owner wants the path to go;
// another user's link could steer a run of more privilege than that user's to a file
// the user may not touch. The rule holds for every component of a path that is a
// link, not only the last (safe_path_walk.h applies it so).
#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace platform {

/// True when a link owned by `owner` may be followed by this process.
bool link_owner_allowed(uid_t owner);

/// The same for the link that `link` describes (lstat or fstat of an O_PATH|O_NOFOLLOW
/// descriptor). False for anything that is not a symbolic link.
bool link_may_be_followed(const struct stat& link);

/// The rule's words for a link of `owner` that is refused: "symbolic link of another
/// user (uid N), not followed".
std::string refused_link_text(uid_t owner);

}  // namespace platform
