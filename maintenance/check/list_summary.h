#pragma once
// What a list would hold, counted by walking the file base as the list writer does:
// for each listed area, its files from the library's listing, those with listable 1.
#include <cstdint>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "core/byte_total.h"
#include "filebase/file_base_access.h"

struct ListSummary {
  bool read_ok = true;  // false: the base failed while it was read
  std::int64_t files = 0;
  ByteTotal bytes;
  std::size_t areas_with_files = 0;  // the rows of the list's summary table
  std::vector<const AreaRecord*> listed_with_files;
  std::vector<const AreaRecord*> listed_without_files;
};

/// Walks `base` (open) for the list of cut-off `cutoff` (0: the all-files list).
ListSummary summarize_list(const AreaList& areas, FileBaseAccess& base, std::uint32_t cutoff);

/// "all-files list LISTS/ALL.TXT: 846 files in 4 areas, 49,623,636 bytes".
std::string summary_line(std::string_view what, const std::string& path, const ListSummary& summary);
