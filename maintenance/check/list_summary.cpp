#include "maintenance/check/list_summary.h"

#include "filebase/fsys.h"
#include "maintenance/check/area_findings.h"
#include "maintenance/check/finding.h"

ListSummary summarize_list(const AreaList& areas, FileBaseAccess& base, std::uint32_t cutoff) {
  ListSummary summary;
  for (const AreaRecord& area : areas) {
    if (area.listed != 1) continue;
    std::int64_t files = 0;
    int position = base.list_first(area.number, cutoff);
    while (position == 0 && base.file_area() == area.number) {
      if (base.listable() == 1) {
        ++files;
        summary.bytes.add(base.file_size());
      }
      position = base.list_next();
    }
    if (position == kFsysReadError) summary.read_ok = false;
    summary.files += files;
    if (files > 0) {
      ++summary.areas_with_files;
      summary.listed_with_files.push_back(&area);
      summary.listed_file_counts.push_back(files);
    } else {
      summary.listed_without_files.push_back(&area);
    }
  }
  return summary;
}

std::string summary_line(std::string_view what, const std::string& path, const ListSummary& summary) {
  std::string line = std::string(what) + " " + path + ": " + count_of(summary.files, "file", "files") + " in " +
                     count_of(static_cast<std::int64_t>(summary.areas_with_files), "area", "areas") + ", " +
                     grouped_by_thousands(summary.bytes.decimal()) + " bytes";
  return line;
}
