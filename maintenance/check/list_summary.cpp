/*
 * Counts what the lists would hold by joining the walk of the file base as a consumer. For an area
 * the walk asks ListCounter for an AreaCount, feeds it the files and has it deliver, which adds
 * the area's totals to the two shared summaries. summary_line then words one summary for display.
 */
#include "maintenance/check/list_summary.h"

#include <memory>

#include "lists/area_walk.h"
#include "maintenance/check/area_findings.h"
#include "maintenance/check/finding.h"

namespace {

struct Counts {
  std::int64_t files = 0;
  ByteTotal bytes;
};

// Stores the address of the area record, so the records must outlive the summary. The two pushes
// for an area with files keep listed_with_files and listed_file_counts parallel by index.
void add_area(ListSummary& summary, const AreaRecord& area, const Counts& counts) {
  summary.files += counts.files;
  summary.bytes += counts.bytes;
  if (counts.files > 0) {
    ++summary.areas_with_files;
    summary.listed_with_files.push_back(&area);
    summary.listed_file_counts.push_back(counts.files);
  } else {
    summary.listed_without_files.push_back(&area);
  }
}

/// One area's counts. It holds no bytes, so the walk delivers it once, whole (or up
/// to the file at which the base failed), in the order of the area list.
class AreaCount final : public AreaPart {
 public:
  AreaCount(const AreaRecord& area, ListSummaries& summaries) : area_(area), summaries_(summaries) {}

  void begin(bool /*has_files*/) override {}
  void any_file(bool /*newer*/) override {}
  void file(const FileBlockValues& values, bool newer) override {
    ++every_file_.files;
    every_file_.bytes.add(values.size);
    if (newer) {
      ++new_files_.files;
      new_files_.bytes.add(values.size);
    }
  }
  void end() override {}
  std::size_t held() const override { return 0; }
  // Both summaries get the area, even at zero: one with only old files counts as with files in
  // every_file and without in new_files.
  bool deliver() override {
    add_area(summaries_.every_file, area_, every_file_);
    add_area(summaries_.new_files, area_, new_files_);
    return true;
  }

 private:
  const AreaRecord& area_;
  ListSummaries& summaries_;  // written only in deliver, on the walk's calling thread
  Counts every_file_;
  Counts new_files_;
};

class ListCounter final : public WalkConsumer {
 public:
  explicit ListCounter(ListSummaries& summaries) : summaries_(summaries) {}
  std::unique_ptr<AreaPart> part(const AreaRecord& area, bool /*alone*/) override {
    return std::make_unique<AreaCount>(area, summaries_);
  }
  bool stopped() const override { return false; }

 private:
  ListSummaries& summaries_;
};

}  // namespace

ListSummaries summarize_lists(const AreaList& areas, FileBaseAccess& base, bool every_file,
                              std::optional<std::uint32_t> new_files_cutoff) {
  ListSummaries summaries;
  ListCounter counter(summaries);
  WalkPlan plan;
  if (!every_file) {
    plan.cutoff = new_files_cutoff.value_or(0);
  } else if (new_files_cutoff) {
    // The cut-off must reach the readers before the walk starts, since file() relies on the newer
    // flag to split the counts. Here the walk still reads the old files, unlike with plan.cutoff.
    for (int i = 0; i < base.readers(); ++i) base.reader(i).mark_newer(*new_files_cutoff);
    plan.ask_newer = true;
  }
  // A failed read clears read_ok but keeps the areas delivered so far, the last perhaps in part.
  summaries.read_ok = walk_listed_areas(base, areas, {&counter}, plan) != WalkEnd::read_failed;
  return summaries;
}

std::string summary_line(std::string_view what, const std::string& path, const ListSummary& summary) {
  std::string line = std::string(what) + " " + path + ": " + count_of(summary.files, "file", "files") + " in " +
                     count_of(static_cast<std::int64_t>(summary.areas_with_files), "area", "areas") + ", " +
                     grouped_by_thousands(summary.bytes.decimal()) + " bytes";
  return line;
}
