// The memory of an import's warnings: which are told again, and what makes two
// warnings one cause.
#include "maintenance/import/warning_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WarningMemory, LineNumbersOfDescriptionFilesAreNoPartOfACause) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"up/FILES.BBS:12: GONE.ZIP: no such file, skipped", "up/FILES.BBS:: GONE.ZIP: no such file, skipped"},
      {"up/FILES.BBS:3: text after the end-of-file mark", "up/FILES.BBS:: text after the end-of-file mark"},
      {"a:b: no digits", "a:b: no digits"},
      {"time 12:30 stays", "time 12:30 stays"},
      {"ends in :7", "ends in :7"},
      {"x:1:2: twice", "x::: twice"},
  };
  for (const auto& [cause, expected] : cases) EXPECT_EQ(cause_without_line_numbers(cause), expected) << cause;
}

TEST(WarningMemory, QuietTellsOnlyWhatTheLastImportDidNotTell) {
  WarningMemory first({}, true);
  EXPECT_TRUE(first.tell("d/FILES.BBS:4: A.ZIP: no such file, skipped"));
  EXPECT_TRUE(first.tell("d/B.ZIP: not a readable archive"));
  EXPECT_TRUE(first.tell("d/B.ZIP: not a readable archive"));  // within one import, as often as it comes
  ASSERT_EQ(first.causes().size(), 2u);

  WarningMemory quiet(first.causes(), true);
  EXPECT_FALSE(quiet.tell("d/FILES.BBS:9: A.ZIP: no such file, skipped"));  // the entry moved down
  EXPECT_TRUE(quiet.tell("d/C.ZIP: not a readable archive"));
  EXPECT_EQ(quiet.causes().size(), 2u);

  // The memory is of the last import only: B.ZIP's cause is gone from it.
  WarningMemory after(quiet.causes(), true);
  EXPECT_TRUE(after.tell("d/B.ZIP: not a readable archive"));
  // Without --quiet every warning is told, and remembered.
  WarningMemory loud(first.causes(), false);
  EXPECT_TRUE(loud.tell("d/FILES.BBS:4: A.ZIP: no such file, skipped"));
  EXPECT_EQ(loud.causes().size(), 1u);
}

TEST(WarningMemory, AnImportIsKnownByItsDirectoriesAndItsWalk) {
  EXPECT_EQ(import_run_key({"/srv/a", "/srv/b"}, false), import_run_key({"/srv/a", "/srv/b"}, false));
  EXPECT_NE(import_run_key({"/srv/a", "/srv/b"}, false), import_run_key({"/srv/b", "/srv/a"}, false));
  EXPECT_NE(import_run_key({"/srv/a", "/srv/b"}, false), import_run_key({"/srv/a/srv/b"}, false));
  EXPECT_NE(import_run_key({"/srv/a"}, false), import_run_key({"/srv/a"}, true));
}

}  // namespace
