/*
 * Walks the path of a list file to its directory and last name, then refuses an ending that is
 * neither a new name nor a regular file outside `keep`.
 */
#include "platform/list_target.h"

#include <utility>

#include "platform/safe_path_walk.h"

namespace platform {
namespace {

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

/// The file that the list would replace is one of `keep`.
bool is_kept(const struct stat& target, const std::vector<std::string>& keep) {
  for (const std::string& host_path : keep) {
    if (host_path.empty()) continue;
    struct stat info {};
    // A NUL would cut c_str() short and make stat look at another path; a path on which stat fails
    // matches nothing.
    if (host_path.find('\0') == std::string::npos && stat(host_path.c_str(), &info) == 0 && same_file(info, target)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<ListTarget> find_list_target(const std::string& host_path, const std::vector<std::string>& keep) {
  if (host_path.empty() || host_path.back() == '/') return std::nullopt;
  WalkFailure failure = WalkFailure::none;
  std::optional<PathEnd> end = walk_path(host_path, failure);
  if (!end || end->name == "." || end->name == "..") return std::nullopt;
  // Without an entry the list is new, so both checks concern only an existing file.
  if (end->entry && (!S_ISREG(end->entry->st_mode) || is_kept(*end->entry, keep))) return std::nullopt;
  return ListTarget{std::move(end->directory), std::move(end->name), end->entry};
}

}  // namespace platform
