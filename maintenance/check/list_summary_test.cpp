// The counts of both lists from one walk of a base in memory: which files each list
// holds, the library calls that position the walk, and a base that fails midway.
#include "maintenance/check/list_summary.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/fake_file_base.h"

namespace {

/// "3 files, 22 bytes; with 1 3; without 2".
std::string counts(const ListSummary& summary) {
  std::string text = std::to_string(summary.files) + " files, " + summary.bytes.decimal() + " bytes; with";
  for (const AreaRecord* area : summary.listed_with_files) text += " " + std::to_string(area->number);
  text += "; without";
  for (const AreaRecord* area : summary.listed_without_files) text += " " + std::to_string(area->number);
  return text;
}

/// The calls that set the walk's cut-offs and begin each area.
std::vector<std::string> positioning(const std::vector<std::string>& calls) {
  std::vector<std::string> kept;
  for (const std::string& call : calls) {
    if (call.starts_with("FSYSLISTFIRST") || call.starts_with("FSYSMARKNEWER")) kept.push_back(call);
  }
  return kept;
}

TEST(SummarizeLists, CountsBothListsInOneWalk) {
  AreaList areas(4);
  for (std::size_t i = 0; i < areas.size(); ++i) areas[i].number = static_cast<std::int32_t>(i + 1);
  areas[3].listed = 0;
  // (area, name, date, size, uploader, downloads, listable, description, uploaded)
  const std::vector<FakeFile> files = {
      {1, "OLD.ZIP", 0, 10, "", 0, 1, "", 50},     {1, "HIDDEN.ZIP", 0, 99, "", 0, 0, "", 200},
      {1, "NEW.ZIP", 0, 5, "", 0, 1, "", 200},     {3, "NEG.ZIP", 0, -4, "", 0, 1, "", 300},
      {3, "NEWER.ZIP", 0, 7, "", 0, 1, "", 300},   {4, "UNLISTED.ZIP", 0, 1000, "", 0, 1, "", 300},
  };
  struct Case {
    const char* what;
    bool every_file;
    std::optional<std::uint32_t> cutoff;
    int failing_call;  // the positioning call that fails; 0: none
    bool read_ok;
    std::string every;
    std::string fresh;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"both lists", true, 100, 0, true, "4 files, 22 bytes; with 1 3; without 2",
       "3 files, 12 bytes; with 1 3; without 2",
       {"FSYSMARKNEWER 100", "FSYSLISTFIRST 1 0", "FSYSLISTFIRST 2 0", "FSYSLISTFIRST 3 0"}},
      {"the all-files list alone", true, std::nullopt, 0, true, "4 files, 22 bytes; with 1 3; without 2",
       "4 files, 22 bytes; with 1 3; without 2",
       {"FSYSLISTFIRST 1 0", "FSYSLISTFIRST 2 0", "FSYSLISTFIRST 3 0"}},
      {"the new-files list alone", false, 100, 0, true, "3 files, 12 bytes; with 1 3; without 2",
       "3 files, 12 bytes; with 1 3; without 2",
       {"FSYSLISTFIRST 1 100", "FSYSLISTFIRST 2 100", "FSYSLISTFIRST 3 100"}},
      // The second list_next fails: area 1 is delivered with what was read of it, and
      // the walk ends there, as the lists' walk does.
      {"a base that fails while it is read", true, 100, 3, false, "1 files, 10 bytes; with 1; without",
       "0 files, 0 bytes; with; without 1", {"FSYSMARKNEWER 100", "FSYSLISTFIRST 1 0"}},
  };
  for (const Case& c : cases) {
    FakeFileBase base;
    base.files = files;
    base.failing_positioning_call = c.failing_call;
    ASSERT_EQ(base.open("base"), 0);
    const ListSummaries summaries = summarize_lists(areas, base, c.every_file, c.cutoff);
    EXPECT_EQ(summaries.read_ok, c.read_ok) << c.what;
    EXPECT_EQ(counts(summaries.every_file), c.every) << c.what;
    EXPECT_EQ(counts(summaries.new_files), c.fresh) << c.what;
    EXPECT_EQ(positioning(base.calls), c.calls) << c.what;
  }
}

}  // namespace
