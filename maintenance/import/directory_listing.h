#pragma once
// The entries of one directory as the file system gives them (not recursive).
#include <cstdint>
#include <string>
#include <vector>

#include "maintenance/common/result.h"

struct DirectoryEntry {
  std::string name;
  std::int64_t size = 0;
  std::int64_t modified = 0;  ///< seconds since 1970-01-01 UTC
  bool regular = false;       ///< a regular file (a link to one counts)
};

struct DirectoryListing {
  std::string path;
  std::vector<DirectoryEntry> entries;  ///< in the order the file system gives them
};

Result<DirectoryListing> list_directory(const std::string& path);

/// The whole content of a file, or a failure naming it.
Result<std::string> read_whole_file(const std::string& path);
