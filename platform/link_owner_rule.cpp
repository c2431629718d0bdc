/*
 * Judges a link by its file type and owner alone, without touching the file system.
 */
#include "platform/link_owner_rule.h"

#include <unistd.h>

namespace platform {

// The effective user is asked at each call, so a change of it counts at once.
bool link_owner_allowed(uid_t owner) { return owner == 0 || owner == geteuid(); }

bool link_may_be_followed(const struct stat& link) { return S_ISLNK(link.st_mode) && link_owner_allowed(link.st_uid); }

std::string refused_link_text(uid_t owner) {
  return "symbolic link of another user (uid " + std::to_string(owner) + "), not followed";
}

}  // namespace platform
