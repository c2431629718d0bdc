// The built `filebase` run end to end for the commands that make the base follow the
// disk and the operator: prune, move, and set's dates. Each run is checked for its exit
// status, its exact output and error line, and the rows of the base afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "maintenance/testing/test_support.h"

namespace {

// 2001-02-03 04:05:06 UTC.
constexpr std::int64_t kSomeTime = 981173106;

// Gives each test an empty directory of its own, in which the base and the directories of files to
// import lie side by side. Each test calls make_base first and reads the rows it left; the
// expected rows of later runs are then made from those with rows_but, so a column that a command
// should leave alone is compared too.
class BaseCommandsTest : public ::testing::Test {
 protected:
  std::string base() const { return dir_ / "base"; }
  std::string database() const { return dir_ / "base/filebase.db"; }
  std::string path(const std::string& name) const { return dir_ / name; }

  /// A directory `name` holding files of these names, dated kSomeTime.
  std::string make_directory(const std::string& name, const std::vector<std::string>& files) {
    const std::string directory = dir_ / name;
    std::filesystem::create_directories(directory);
    for (const std::string& file : files) {
      // The content is the file's own name, so A.ZIP is 5 bytes long.
      write_bytes(directory + "/" + file, file);
      // The fixed time makes the rows predictable: SetGivesADateAndAnUploadTime expects kSomeTime
      // as the upload time while only the date is set.
      set_modified(directory + "/" + file, kSomeTime);
    }
    return directory;
  }

  /// A base whose area 1 holds A.ZIP, B.TXT, c.txt (from directory one), D.TXT and
  /// E.TXT (from two), and area 2 b.txt (from three), with ids 1 to 6 in that order.
  void make_base() {
    // ASSERT_EQ needs a function that returns void, so the rows are read by the tests and not
    // returned from here.
    ASSERT_EQ(run_filebase({"init", base()}).status, 0);
    const std::string one = make_directory("one", {"A.ZIP", "B.TXT", "c.txt"});
    write_bytes(one + "/FILES.BBS", "A.ZIP Archive\r\nB.TXT Text\r\nc.txt Small text\r\n");
    const std::string two = make_directory("two", {"D.TXT", "E.TXT"});
    ASSERT_EQ(run_filebase({"import", base(), "1", one, two, "--quiet"}).status, 0);
    ASSERT_EQ(run_filebase({"import", base(), "2", make_directory("three", {"b.txt"}), "--quiet"}).status, 0);
    // Gives A.ZIP a count, an uploader and the hidden mark, so that MoveKeepsTheWholeRow notices a
    // move that loses one of them.
    ASSERT_EQ(run_filebase({"set", base(), "1", "A.ZIP", "--downloads", "7", "--uploader", "Ann", "--hidden"}).status, 0);
  }

  /// `rows` with `change` made to the row of `name`, and without that row when `change`
  /// gives false; in the order of the base (area, then id).
  template <class Change>
  static std::vector<FileRow> rows_but(const std::vector<FileRow>& rows, const std::string& name, Change change) {
    std::vector<FileRow> changed;
    for (FileRow row : rows) {
      // The name is compared byte for byte, so "B.TXT" of area 1 and "b.txt" of area 2 stay apart.
      // `change` runs for the named row only, on the loop's copy, and `rows` keeps its values.
      if (row.name != name || change(row)) changed.push_back(row);
    }
    // A changed area changes the place of the row: with A.ZIP (id 1) in area 2 the ids run 2, 3,
    // 4, 5, 1, 6, and with E.TXT (id 5) in area -4 that row comes first.
    std::sort(changed.begin(), changed.end(),
              [](const FileRow& a, const FileRow& b) { return std::tie(a.area, a.id) < std::tie(b.area, b.id); });
    return changed;
  }

  TempDir dir_;
};

TEST_F(BaseCommandsTest, PruneRemovesTheFilesGoneFromEveryDirectory) {
  make_base();
  std::filesystem::remove(path("one/B.TXT"));
  std::filesystem::rename(path("one/c.txt"), path("one/C.TXT"));  // the same name to an import
  std::filesystem::remove(path("two/D.TXT"));
  std::filesystem::remove(path("three/b.txt"));  // of area 2, which is not pruned here
  const std::vector<FileRow> before = read_rows(database());
  const auto gone = [](FileRow&) { return false; };
  // The expected states shrink from step to step: six rows before, four without B.TXT and D.TXT,
  // three without E.TXT, and two once b.txt of area 2 is gone.
  const std::vector<FileRow> pruned = rows_but(rows_but(before, "B.TXT", gone), "D.TXT", gone);
  const std::vector<FileRow> without_two = rows_but(pruned, "E.TXT", gone);

  // Steps on one base, in this order.
  struct Step {
    std::vector<std::string> arguments;
    std::string out;
    std::vector<FileRow> rows;
  };
  // Each step starts from the rows the last one left, so the dry run must come first to find all
  // six. The third step names the directories the other way round and finds nothing more to
  // remove. In the last two, directory three is empty but readable, which is enough for a prune:
  // it removes b.txt from area 2, and in area 9, which holds nothing, it succeeds with zeros.
  const std::vector<Step> steps = {
      {{"1", path("one"), path("two"), "--dry-run"},
       "area 1: B.TXT would be removed\n"
       "area 1: D.TXT would be removed\n"
       "area 1: 2 would be removed, 3 kept\n",
       before},
      {{"1", path("one"), path("two")},
       "area 1: B.TXT removed\n"
       "area 1: D.TXT removed\n"
       "area 1: 2 removed, 3 kept\n",
       pruned},
      {{"1", path("two"), path("one")}, "area 1: 0 removed, 3 kept\n", pruned},
      // Without directory two, E.TXT is gone too.
      {{"1", path("one"), "--quiet"}, "", without_two},
      {{"2", path("three")}, "area 2: b.txt removed\narea 2: 1 removed, 0 kept\n", rows_but(without_two, "b.txt", gone)},
      {{"9", path("three")}, "area 9: 0 removed, 0 kept\n", rows_but(without_two, "b.txt", gone)},
  };
  for (const Step& step : steps) {
    std::vector<std::string> arguments = {"prune", base()};
    arguments.insert(arguments.end(), step.arguments.begin(), step.arguments.end());
    const ProgramRun run = run_filebase(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, step.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_rows(database()), step.rows) << step.out;
  }
}

TEST_F(BaseCommandsTest, MoveKeepsTheWholeRow) {
  make_base();
  const std::vector<FileRow> before = read_rows(database());
  // The outer call picks the area; the lambda it returns is the `change` for rows_but, and its
  // true keeps the row.
  const auto to_area = [](std::int64_t area) {
    return [area](FileRow& row) {
      row.area = area;
      return true;
    };
  };

  // The name is found ignoring case, and the message gives it as the base spells it.
  ProgramRun run = run_filebase({"move", base(), "1", "a.zip", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "area 1: A.ZIP moved to area 2\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_rows(database()), rows_but(before, "A.ZIP", to_area(2)));

  // Moving the file back must restore every row exactly, the id included.
  run = run_filebase({"move", base(), "2", "A.ZIP", "1", "--quiet"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(read_rows(database()), before);

  // An area number may be negative: "-4" is taken as the operand NEWAREA, not as an option.
  run = run_filebase({"move", base(), "1", "E.TXT", "-4"});
  EXPECT_EQ(run.out, "area 1: E.TXT moved to area -4\n");
  EXPECT_EQ(read_rows(database()), rows_but(before, "E.TXT", to_area(-4)));
}

TEST_F(BaseCommandsTest, SetGivesADateAndAnUploadTime) {
  make_base();
  const std::vector<FileRow> before = read_rows(database());
  struct Case {
    std::vector<std::string> options;
    std::string zone;
    std::string file_date;
    std::int64_t uploaded;
  };
  // The cases build on each other: the second sets only the upload time and still expects the date
  // from the first. XYZ+10 is a zone 10 hours behind UTC, so 04:05:06 there is 14:05:06 UTC, 36000
  // seconds after kSomeTime. A day without a time means its midnight, and a plain number of
  // seconds is the same in every zone.
  const std::vector<Case> cases = {
      {{"--date", "1999-12-31"}, "UTC0", "1999-12-31", kSomeTime},
      {{"--uploaded", "2001-02-03T04:05:06"}, "XYZ+10", "1999-12-31", kSomeTime + 10 * 3600},
      {{"--uploaded=2026-07-01", "--date=2026-06-30"}, "UTC0", "2026-06-30", 1782864000},
      {{"--uploaded", "981173106", "--date", "2000-02-29"}, "XYZ+10", "2000-02-29", kSomeTime},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"set", base(), "1", "c.TXT"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ProgramRun run = run_filebase(arguments, {{"TZ", c.zone}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "area 1: c.txt changed\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_rows(database()), rows_but(before, "c.txt", [&](FileRow& row) {
                row.file_date = c.file_date;
                row.uploaded = c.uploaded;
                return true;
              })) << c.options[0];
  }

  // The clock runs on during the command, so "now" is checked against a reading before it and one
  // after it.
  const std::int64_t earliest = std::time(nullptr);
  ASSERT_EQ(run_filebase({"set", base(), "1", "c.txt", "--uploaded", "now"}).status, 0);
  const std::int64_t latest = std::time(nullptr);
  for (const FileRow& row : read_rows(database())) {
    if (row.name != "c.txt") continue;
    EXPECT_GE(row.uploaded, earliest);
    EXPECT_LE(row.uploaded, latest);
  }
}

TEST_F(BaseCommandsTest, ErrorsAreOneLineAndChangeNothing) {
  make_base();
  const std::vector<FileRow> before = read_rows(database());
  write_bytes(path("plain"), "a file");
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  // Status 1 is for work that failed, 2 for a command line that was refused, whose message ends by
  // pointing to --help. In the first case D.TXT and E.TXT are not in directory one, so a prune
  // that went on despite the missing directory would remove them. B.TXT cannot move to area 2
  // because b.txt there is the same name ignoring case. The case with T25:00 also gives a valid
  // --date, which must not be stored either.
  const std::vector<Case> cases = {
      {{"prune", base(), "1", path("one"), path("missing")}, 1,
       "filebase: " + path("missing") + ": no such directory; nothing removed\n"},
      {{"prune", base(), "1", path("plain"), "--dry-run"}, 1,
       "filebase: " + path("plain") + ": not a directory; nothing removed\n"},
      {{"prune", path("one"), "1", path("one")}, 1,
       "filebase: " + path("one") + ": holds no file base (no filebase.db; 'filebase init " + path("one") +
           "' creates one)\n"},
      {{"prune", base(), "1"}, 2,
       "filebase: prune: missing arguments; usage: filebase prune BASE AREA DIR... (see 'filebase prune --help')\n"},
      {{"prune", base(), "one", path("one")}, 2,
       "filebase: prune: AREA must be an area number, not 'one' (see 'filebase prune --help')\n"},
      {{"prune", base(), "1", path("one"), "--dry-run=yes"}, 2,
       "filebase: prune: option '--dry-run' takes no value (see 'filebase prune --help')\n"},
      {{"move", base(), "1", "B.TXT", "2"}, 1, "filebase: B.TXT: area 2 holds b.txt already; nothing moved\n"},
      {{"move", base(), "1", "NOPE.ZIP", "2"}, 1, "filebase: NOPE.ZIP: no such file in area 1\n"},
      {{"move", base(), "2", "A.ZIP", "1"}, 1, "filebase: A.ZIP: no such file in area 2\n"},
      {{"move", base(), "1", "A.ZIP", "1"}, 2,
       "filebase: move: NEWAREA must differ from AREA (see 'filebase move --help')\n"},
      {{"move", base(), "1", "A.ZIP", "two"}, 2,
       "filebase: move: NEWAREA must be an area number, not 'two' (see 'filebase move --help')\n"},
      {{"move", base(), "1", "A.ZIP"}, 2,
       "filebase: move: missing arguments; usage: filebase move BASE AREA NAME NEWAREA (see 'filebase move "
       "--help')\n"},
      {{"set", base(), "1", "A.ZIP", "--date", "2001-02-30"}, 2,
       "filebase: set: --date takes a date YYYY-MM-DD, not '2001-02-30' (see 'filebase set --help')\n"},
      {{"set", base(), "1", "A.ZIP", "--date", "03/02/01"}, 2,
       "filebase: set: --date takes a date YYYY-MM-DD, not '03/02/01' (see 'filebase set --help')\n"},
      {{"set", base(), "1", "A.ZIP", "--uploaded", "yesterday"}, 2,
       "filebase: set: --uploaded takes 'now', a local time YYYY-MM-DD[THH:MM[:SS]] or seconds since 1970, not "
       "'yesterday' (see 'filebase set --help')\n"},
      {{"set", base(), "1", "A.ZIP", "--uploaded", "2001-02-03T25:00", "--date", "2001-02-03"}, 2,
       "filebase: set: --uploaded takes 'now', a local time YYYY-MM-DD[THH:MM[:SS]] or seconds since 1970, not "
       "'2001-02-03T25:00' (see 'filebase set --help')\n"},
      {{"set", base(), "1", "A.ZIP", "--uploaded"}, 2,
       "filebase: set: option '--uploaded' needs a value (see 'filebase set --help')\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun run = run_filebase(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    // No case may change the base, so the one set of rows read at the start serves for all of
    // them.
    EXPECT_EQ(read_rows(database()), before) << c.err;
  }
}

}  // namespace
