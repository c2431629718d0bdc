#pragma once
// What the lists would hold, counted in the walk of the file base that the lists
// themselves read (lists/area_walk.h): every listed area, its listable files, with
// the new ones told apart as the library tells them. One walk counts both lists, as
// one walk writes both when the all-files list comes first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_list.h"
#include "core/byte_total.h"
#include "filebase/file_base_access.h"

struct ListSummary {
  std::int64_t files = 0;
  ByteTotal bytes;
  std::size_t areas_with_files = 0;  // the rows of the list's summary table
  std::vector<const AreaRecord*> listed_with_files;
  std::vector<std::int64_t> listed_file_counts;  // of each of listed_with_files
  std::vector<const AreaRecord*> listed_without_files;
};

struct ListSummaries {
  bool read_ok = true;     // false: the base failed while it was read; the counts stop there
  ListSummary every_file;  // the all-files list (and the web site's areas)
  ListSummary new_files;   // the new-files list
};

/// Walks the listed `areas` of `base` (open, one reader) once. `every_file`: every
/// file is read, as for the all-files list or the web site; `new_files_cutoff`: the
/// new-files list's files are told apart by that cut-off. Without `every_file` the
/// walk reads the new files only, as the new-files list alone does.
ListSummaries summarize_lists(const AreaList& areas, FileBaseAccess& base, bool every_file,
                              std::optional<std::uint32_t> new_files_cutoff);

/// "all-files list LISTS/ALL.TXT: 846 files in 4 areas, 49,623,636 bytes".
std::string summary_line(std::string_view what, const std::string& path, const ListSummary& summary);
