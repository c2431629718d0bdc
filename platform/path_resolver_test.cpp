#include "platform/path_resolver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace platform {
namespace {

struct Case {
  std::string input;     // below the tree, as the settings would hold it
  std::string expected;  // the host path below the tree
};

// Files/ Area1/readme.TXT, AREA2/      files/        (two names differing only in case)
// Mixed/ Sub/Data.Txt                  Case/ ReadMe README readme \xC4RGER
class PathResolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.make_dir("Files/Area1");
    dir_.make_dir("Files/AREA2");
    dir_.make_dir("files");
    dir_.make_file("Files/Area1/readme.TXT");
    dir_.make_dir("Mixed/Sub");
    dir_.make_file("Mixed/Sub/Data.Txt");
    dir_.make_dir("Case");
    for (const char* name : {"ReadMe", "README", "readme", "\xC4RGER"}) {
      dir_.make_file(std::string("Case/") + name);
    }
  }

  static const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"FILES", "Files"},  // no exact entry: of Files and files the first in byte order
        {"files", "files"},  // an exact entry wins over an earlier case variant
        {"Files", "Files"},
        {"fILES\\AREA1\\README.TXT", "Files/Area1/readme.TXT"},
        {"FILES\\area2", "Files/AREA2"},
        {"MIXED\\SUB\\DATA.TXT", "Mixed/Sub/Data.Txt"},
        {"MIXED/SUB\\DATA.TXT", "Mixed/Sub/Data.Txt"},
        {"CASE\\rEADME", "Case/README"},
        {"CASE\\readme", "Case/readme"},
        {"CASE\\\xE4RGER", "Case/\xE4RGER"},  // only ASCII letters are folded
        {"MIXED\\SUB\\NEW.LST", "Mixed/Sub/NEW.LST"},
        {"MIXED\\NOPE\\DATA.TXT", "Mixed/NOPE/DATA.TXT"},  // all after a miss as written
        {"NOPE\\..\\MIXED", "NOPE/../MIXED"},
        {"MIXED\\SUB\\DATA.TXT\\X", "Mixed/Sub/Data.Txt/X"},  // a file is no directory
        {"MIXED\\SUB\\", "Mixed/Sub/"},
        {"MIXED\\.\\SUB", "Mixed/./Sub"},
        {"MIXED\\SUB\\..\\..\\FILES\\AREA2", "Mixed/Sub/../../Files/AREA2"},
        {"MIXED\\\\SUB", "Mixed//Sub"},
        {std::string("MIXED\\S\0B", 9), std::string("Mixed/S\0B", 9)},
    };
    return table;
  }

  test_files::TempDir dir_;
};

TEST_F(PathResolverTest, AbsolutePathsWithBackslashes) {
  std::string root = dir_.path();
  std::replace(root.begin(), root.end(), '/', '\\');
  for (const Case& c : cases()) {
    EXPECT_EQ(resolve_path(root + "\\" + c.input), dir_.path() + "/" + c.expected) << c.input;
  }
}

TEST_F(PathResolverTest, RelativePathsFromTheWorkingDirectory) {
  const std::string previous = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  for (const Case& c : cases()) {
    EXPECT_EQ(resolve_path(c.input), c.expected) << c.input;
    EXPECT_EQ(resolve_path(".\\" + c.input), "./" + c.expected) << c.input;
  }
  ASSERT_EQ(chdir(previous.c_str()), 0);
}

TEST_F(PathResolverTest, TracesWhereMatchingStoppedAndWhatWasChosen) {
  const std::string root = dir_.path();
  const PathResolution miss = resolve_path_traced(root + "\\MIXED\\NOPE\\DATA.TXT");
  EXPECT_EQ(miss.host_path, root + "/Mixed/NOPE/DATA.TXT");
  EXPECT_EQ(miss.unmatched_component, "NOPE");
  EXPECT_EQ(miss.unmatched_directory, root + "/Mixed");
  EXPECT_TRUE(miss.ambiguous.empty());

  const PathResolution choice = resolve_path_traced(root + "\\CASE\\rEADME");
  EXPECT_EQ(choice.host_path, root + "/Case/README");
  EXPECT_TRUE(choice.unmatched_component.empty());
  ASSERT_EQ(choice.ambiguous.size(), 1u);
  EXPECT_EQ(choice.ambiguous[0].taken, "README");
  EXPECT_EQ(choice.ambiguous[0].passed_over, (std::vector<std::string>{"ReadMe", "readme"}));

  // An exact entry is no choice, and the plain resolution is the same.
  const PathResolution exact = resolve_path_traced(root + "\\Case\\readme");
  EXPECT_TRUE(exact.ambiguous.empty());
  for (const Case& c : cases()) {
    EXPECT_EQ(resolve_path_traced(root + "/" + c.input).host_path, resolve_path(root + "/" + c.input)) << c.input;
  }
}

TEST(PathResolver, RootAndEmptyPath) {
  EXPECT_EQ(resolve_path(""), "");
  EXPECT_EQ(resolve_path("\\"), "/");
  EXPECT_EQ(resolve_path("/"), "/");
}

}  // namespace
}  // namespace platform
