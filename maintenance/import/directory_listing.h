#pragma once
// The entries of one directory as the file system gives them (not recursive).
//   - The directory is opened by the link rule (platform/safe_path_walk.h): a path
//     through a link of another user is refused. It stays open, and its files are
//     opened relative to it, so that a name is never looked up again from the path.
//   - An entry that is a symbolic link counts as what it leads to when the rule lets
//     it be followed; a link that the rule refuses counts as nothing and is named in
//     `refused`, so that the import can say so.
#include <cstdint>
#include <string>
#include <vector>

#include "maintenance/common/result.h"
#include "platform/file_descriptor.h"

struct DirectoryEntry {
  std::string name;
  std::int64_t size = 0;
  std::int64_t modified = 0;  ///< seconds since 1970-01-01 UTC
  bool regular = false;       ///< a regular file (a link to one that may be followed counts)
  bool directory = false;     ///< a directory (so does a link to one that may be followed)
  bool refused_link = false;  ///< a link that the link rule does not follow
};

struct RefusedLink {
  std::size_t entry;   ///< in DirectoryListing::entries
  std::string reason;  ///< "symbolic link of another user (uid N), not followed"
};

struct DirectoryListing {
  std::string path;
  platform::FileDescriptor directory;   ///< the directory, open
  std::vector<DirectoryEntry> entries;  ///< in the order the file system gives them
  std::vector<RefusedLink> refused;     ///< in the order of their names
};

Result<DirectoryListing> list_directory(const std::string& path);

/// The whole content of the file `name` of the listed directory, or a failure naming
/// it: one that cannot be opened, or is no regular file (a FIFO is not waited on).
Result<std::string> read_whole_file(const DirectoryListing& listing, const std::string& name);
