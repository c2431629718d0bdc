/*
 * Joins a directory and a name, adding a slash only where the directory does not end in one.
 */
#include "maintenance/common/path_in.h"

std::string path_in(const std::string& directory, const std::string& name) {
  // A slash added here would turn the bare name into a path from the root.
  if (directory.empty()) return name;
  const bool slash = directory.back() != '/';
  std::string path;
  path.reserve(directory.size() + (slash ? 1 : 0) + name.size());
  path += directory;
  if (slash) path += '/';
  path += name;
  return path;
}
