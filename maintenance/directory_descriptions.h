#pragma once
// The description files of one directory (FILES.BBS, DESCRIPT.ION), read and matched
// to the directory's files. Names are matched ignoring ASCII case, and the description
// files are found whatever the case of their own names.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "maintenance/description_entry.h"
#include "maintenance/directory_listing.h"
#include "maintenance/result.h"

/// FILES.BBS, DESCRIPT.ION and FILE_ID.DIZ describe files; they are not files of an area.
bool is_description_file_name(std::string_view name);

struct DirectoryDescriptions {
  /// Keyed by the name upper-cased; the first entry of a name counts.
  std::unordered_map<std::string, DescriptionEntry> files_bbs;
  std::unordered_map<std::string, DescriptionEntry> descript_ion;
  /// Upper-cased names of the files that FILES.BBS describes, in its order.
  std::vector<std::string> files_bbs_order;
  /// FILES.BBS entries that name no regular file of the directory: one line each.
  std::vector<std::string> unmatched;
};

/// Reads the directory's FILES.BBS and DESCRIPT.ION, if it has them. A description
/// file that is there but cannot be read is a failure.
Result<DirectoryDescriptions> read_directory_descriptions(const DirectoryListing& listing);
