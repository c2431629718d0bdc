/*
 * Walks the tree with an explicit stack instead of recursion: each round pops a directory, lists
 * it, passes it to `visit` and pushes the subdirectories that `enter` admits. In a recursive walk,
 * device and inode numbers identify directories already walked. A failed listing or visit ends the
 * loop.
 */
#include "maintenance/import/directory_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "maintenance/common/byte_text.h"
#include "maintenance/common/path_in.h"

Status walk_directories(const std::string& root, bool recursive, const TreeWalk& walk) {
  // The directories still to be walked, the next one last.
  struct Waiting {
    std::string path;
    std::string relative;
  };
  std::vector<Waiting> waiting = {{root, ""}};
  std::map<std::pair<dev_t, ino_t>, std::string> walked;
  while (!waiting.empty()) {
    const Waiting next = std::move(waiting.back());
    waiting.pop_back();
    Result<DirectoryListing> listing = list_directory(next.path);
    if (!listing.ok()) return listing.failure();
    if (recursive) {
      struct stat info {};
      // Asks the descriptor the listing holds, not the path, so the identity is that of the
      // directory opened.
      if (fstat(listing.value().directory.get(), &info) != 0) return Failure{next.path + ": cannot be read"};
      const auto [place, first] = walked.emplace(std::pair{info.st_dev, info.st_ino}, next.path);
      if (!first) {
        walk.reached_again(next.path, place->second);
        continue;
      }
    }
    if (Status visited = walk.visit(listing.value(), next.relative); !visited.ok()) return visited;
    if (!recursive) break;
    // The pointers refer to entries of `listing`, which lives until this round ends.
    std::vector<std::pair<std::string, const DirectoryEntry*>> below;
    for (const DirectoryEntry& entry : listing.value().entries) {
      if (entry.directory && walk.enter(entry)) below.emplace_back(ascii_upper_case(entry.name), &entry);
    }
    std::sort(below.begin(), below.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first < b.first : a.second->name < b.second->name;
    });
    // Pushed in reverse: for A, B, C the stack gets C, B, A, so A is popped next and its
    // subdirectories land above B.
    for (auto it = below.rbegin(); it != below.rend(); ++it) {
      const std::string& name = it->second->name;
      waiting.push_back({path_in(next.path, name), next.relative.empty() ? name : next.relative + "/" + name});
    }
  }
  return success();
}
