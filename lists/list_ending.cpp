/*
 * Finishes a list by storing its counts and then writing the closing sections. The counts must be
 * stored first, because the summary reads them from the area records and the totals, and the
 * footer is handed the same state.
 */
#include "lists/list_ending.h"

#include <string>

#include "lists/list_layout.h"
#include "lists/time_line.h"

namespace {

// `counts` is indexed by an area's place in `areas`, so it must reach as far as the last listed
// area.
void store_counts(const std::vector<AreaCounts>& counts, AreaList& areas, ListState& state) {
  ListTotals& totals = state.totals;
  totals.list_files = 0;
  totals.grand_bytes = ByteTotal();
  for (std::size_t i = 0; i < areas.size(); ++i) {
    if (areas[i].listed != 1) continue;  // an area that is not listed keeps what it had
    areas[i].file_count = counts[i].files;
    areas[i].byte_total = counts[i].bytes;
    totals.list_files += counts[i].files;
    totals.grand_bytes += counts[i].bytes;
  }
  totals.area_files = 0;
  totals.area_bytes = ByteTotal();
  // With 5 and 7 files in two listed areas the list counter is 12 and the area counter 7.
  if (!areas.empty() && areas.back().listed == 1) {
    totals.area_files = areas.back().file_count;
    totals.area_bytes = areas.back().byte_total;
  }
  state.current_area = nullptr;
}

void write_summary(const AreaList& areas, const ListTotals& totals, ListOutput& out) {
  std::string text = "\n\n";
  append_summary_heading(text);
  append_rule(text);
  for (const AreaRecord& area : areas) {
    // Listed areas without files get no row.
    if (area.listed == 1 && area.file_count != 0) {
      append_summary_row(text, area.description, area.file_count, area.byte_total);
    }
  }
  append_rule(text);
  append_summary_row(text, "Sum", totals.list_files, totals.grand_bytes);
  out.write(text);
}

}  // namespace

void end_list(const std::vector<AreaCounts>& counts, const ListTemplate& footer, const platform::LocalTime& begun,
              AreaList& areas, ListState& state, ListOutput& out) {
  store_counts(counts, areas, state);
  write_summary(areas, state.totals, out);
  footer.write(out, state);
  std::string ending;
  append_trailer(ending);
  ending += format_time_line(begun);
  out.write(ending);
}
