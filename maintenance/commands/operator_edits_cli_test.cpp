// The built `filebase` run end to end on re-imports of an area that the operator has
// edited: what `set` changed stays through every import, a file counts as replaced only
// when it changed on disk, an older base (without the program's own tables) keeps what
// differs from its sources, `--refresh` takes the sources, and what `export` writes
// reads back to the same base.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "maintenance/testing/test_support.h"

namespace {

// 2001-02-03 04:05:06 UTC.
constexpr std::int64_t kSomeTime = 981173106;
const std::map<std::string, std::string> kUtc = {{"TZ", "UTC"}};

template <class Rows>
auto* row_named(Rows& rows, const std::string& name) {
  for (auto& row : rows) {
    if (row.name == name) return &row;
  }
  return static_cast<decltype(&rows.front())>(nullptr);
}

class OperatorEditsTest : public ::testing::Test {
 protected:
  std::string base() const { return dir_ / "base"; }
  std::string database() const { return dir_ / "base/filebase.db"; }

  void SetUp() override { ASSERT_EQ(run_filebase({"init", base()}).status, 0); }

  /// A copy of the real file area, times kept; without its FILES.BBS unless asked.
  std::string real_area(const std::string& name, bool with_files_bbs) {
    const std::string area = dir_ / name;
    copy_directory(realdata_path("area-bfds"), area, with_files_bbs ? std::vector<std::string>{}
                                                                     : std::vector<std::string>{"FILES.BBS"});
    return area;
  }

  /// The directory "area" with these files and contents, dated kSomeTime.
  std::string area_of(const std::map<std::string, std::string>& files) {
    const std::string area = dir_ / "area";
    std::filesystem::create_directories(area);
    for (const auto& [name, content] : files) {
      write_bytes(area + "/" + name, content);
      set_modified(area + "/" + name, kSomeTime);
    }
    return area;
  }

  /// Runs filebase in UTC, asserting exit status 0.
  ProgramRun ok(const std::vector<std::string>& arguments) {
    const ProgramRun run = run_filebase(arguments, kUtc);
    EXPECT_EQ(run.status, 0) << testing::PrintToString(arguments) << "\n" << run.err;
    return run;
  }

  /// Replaces the text of `name`'s entry in the FILES.BBS of `area` (an entry of one line
  /// with the description on the lines below it, as the real area writes them).
  static void rewrite_entry(const std::string& area, const std::string& name, const std::string& text) {
    std::string bytes = read_bytes(area + "/FILES.BBS");
    const std::size_t entry = bytes.find(name + "  ");
    ASSERT_NE(entry, std::string::npos) << name;
    const std::size_t first = bytes.find("\r\n", entry) + 2;
    std::size_t end = first;
    while (end < bytes.size() && bytes[end] == ' ') end = bytes.find("\r\n", end) + 2;
    bytes.replace(first, end - first, std::string(33, ' ') + text + "\r\n");
    write_bytes(area + "/FILES.BBS", bytes);
  }

  TempDir dir_;
};

TEST_F(OperatorEditsTest, WhatSetChangedInTheRealAreaSurvivesItsReimports) {
  const std::string area = real_area("area", true);
  ok({"import", base(), "1", area});
  // The operator's edits, one value of each kind.
  ok({"set", base(), "1", "calcu.zip", "--desc", "A calculator, in batch"});
  ok({"set", base(), "1", "cmdow18.zip", "--date", "1999-12-31", "--uploaded", "2026-01-01"});
  ok({"set", base(), "1", "m.zip", "--uploader", "Bob", "--downloads", "12", "--hidden"});
  ok({"set", base(), "1", "zip221.zip", "--desc", "Zip 2.21", "--date", "1997-07-04"});
  const std::vector<FileRow> edited = read_rows(database());

  // Three hourly imports of the unchanged directory: nothing to do, nothing said (the
  // last as cron runs it: nothing at all).
  for (int hour = 1; hour <= 3; ++hour) {
    SCOPED_TRACE(hour);
    const ProgramRun run = hour < 3 ? ok({"import", base(), "1", area}) : ok({"import", base(), "1", area, "--quiet"});
    EXPECT_EQ(run.out, hour < 3 ? "area 1: 0 added, 0 updated, 0 replaced, 40 unchanged, 0 skipped\n" : "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(read_rows(database()), edited);
  }

  // The board's FILES.BBS changes: under an edit the edit stays, with one warning,
  // elsewhere the new text is taken. An uploader given renews every one not set.
  rewrite_entry(area, "calcu.zip", "Calculator, new text");
  rewrite_entry(area, "browse2.zip", "Pager, new text");
  ProgramRun run = ok({"import", base(), "1", area, "--uploader", "Ann"});
  EXPECT_EQ(run.out, "area 1: 0 added, 39 updated, 0 replaced, 1 unchanged, 0 skipped\n");
  EXPECT_EQ(run.err, "filebase: warning: " + area +
                         "/calcu.zip: description kept as set; FILES.BBS now says \"Calculator, new text\"\n");
  std::vector<FileRow> expected = edited;
  for (FileRow& row : expected) {
    if (row.name != "m.zip") row.uploader = "Ann";
  }
  row_named(expected, "browse2.zip")->description = "Pager, new text";
  EXPECT_EQ(read_rows(database()), expected);
  run = ok({"import", base(), "1", area, "--uploader", "Ann"});
  EXPECT_EQ(run.out, "area 1: 0 added, 0 updated, 0 replaced, 40 unchanged, 0 skipped\n");
  EXPECT_EQ(run.err, "") << "the change was told once";

  // --refresh takes descriptions and dates from the sources; the rest stays.
  run = ok({"import", base(), "1", area, "--refresh"});
  EXPECT_EQ(run.out, "area 1: 0 added, 3 updated, 0 replaced, 37 unchanged, 0 skipped\n");
  EXPECT_EQ(run.err, "");
  std::vector<FileRow> refreshed = read_rows(database());
  EXPECT_EQ(row_named(refreshed, "calcu.zip")->description, "Calculator, new text");
  EXPECT_EQ(row_named(refreshed, "cmdow18.zip")->file_date, "2023-01-20");
  EXPECT_EQ(row_named(refreshed, "cmdow18.zip")->uploaded, row_named(expected, "cmdow18.zip")->uploaded);
  EXPECT_EQ(row_named(refreshed, "zip221.zip")->file_date, "2010-12-15");
  EXPECT_EQ(row_named(refreshed, "m.zip")->downloads, 12);
  // Nothing is set any more: the next change of a source is taken.
  rewrite_entry(area, "calcu.zip", "Calculator, third text");
  EXPECT_EQ(ok({"import", base(), "1", area}).out, "area 1: 0 added, 1 updated, 0 replaced, 39 unchanged, 0 skipped\n");
}

// A set date is the operator's: an import by the file's own dates neither resets it
// nor takes it for a new upload (which would put the file into the new-files list).
// Replaced is a file that changed on disk.
TEST_F(OperatorEditsTest, AFileIsReplacedWhenItChangesOnDiskNotWhenItsDateDiffers) {
  const std::string area =
      area_of({{"A.TXT", "first"},
               {"B.TXT", "second"},
               {"FILES.BBS", "A.TXT  01/02/95  Dated by its line\r\nB.TXT  Dated by the file\r\n"}});
  ok({"import", base(), "1", area});
  ok({"set", base(), "1", "B.TXT", "--date", "1990-01-01"});
  const std::vector<FileRow> before = read_rows(database());

  struct Step {
    const char* what;
    std::vector<std::string> options;
    std::string change;  // applied before the import: "line", "touch" or "grow"
    std::string counts;
    std::string a_date;
    bool a_uploaded_anew;
  };
  const std::vector<Step> steps = {
      {"by the archives' and files' dates", {"--date", "file"}, "", "0 added, 1 updated, 0 replaced, 1 unchanged", "2001-02-03", false},
      {"a new date on the line", {}, "line", "0 added, 1 updated, 0 replaced, 1 unchanged", "1996-03-04", false},
      {"touched", {}, "touch", "0 added, 0 updated, 1 replaced, 1 unchanged", "1996-03-04", true},
      {"grown", {}, "grow", "0 added, 0 updated, 1 replaced, 1 unchanged", "1996-03-04", true},
  };
  std::int64_t a_uploaded = row_named(before, "A.TXT")->uploaded;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.change == "line") {
      write_bytes(area + "/FILES.BBS", "A.TXT  03/04/96  Dated by its line\r\nB.TXT  Dated by the file\r\n");
    } else if (step.change == "touch") {
      set_modified(area + "/A.TXT", kSomeTime + 3600);
    } else if (step.change == "grow") {
      write_bytes(area + "/A.TXT", "first, and more");
      set_modified(area + "/A.TXT", kSomeTime + 3600);
    }
    std::vector<std::string> arguments = {"import", base(), "1", area};
    arguments.insert(arguments.end(), step.options.begin(), step.options.end());
    EXPECT_EQ(ok(arguments).out, "area 1: " + step.counts + ", 0 skipped\n");
    std::vector<FileRow> rows = read_rows(database());
    EXPECT_EQ(row_named(rows, "A.TXT")->file_date, step.a_date);
    if (step.a_uploaded_anew) {
      EXPECT_EQ(row_named(rows, "A.TXT")->uploaded, kSomeTime + 3600);
    } else {
      EXPECT_EQ(row_named(rows, "A.TXT")->uploaded, a_uploaded);
    }
    a_uploaded = row_named(rows, "A.TXT")->uploaded;
    // B.TXT keeps the date that was set, and its upload time.
    EXPECT_EQ(*row_named(rows, "B.TXT"), *row_named(before, "B.TXT"));
  }
}

// A base of another program, or of an older filebase, has no record of what its
// imports took from the sources: on its first import a description or date that
// differs from its source may be an edit, and is kept as set.
TEST_F(OperatorEditsTest, AnOlderBaseKeepsWhatDiffersFromItsSources) {
  const std::string area = real_area("area", true);
  ok({"import", base(), "1", area});
  execute_sql(database(), "DROP TABLE file_origins; DROP TABLE import_warnings;"
                          "UPDATE files SET description = 'Edited before' WHERE name = 'calcu.zip';"
                          "UPDATE files SET file_date = '1999-09-09' WHERE name = 'm.zip';");
  const std::vector<FileRow> old = read_rows(database());

  ProgramRun run = ok({"import", base(), "1", area});
  EXPECT_EQ(run.out, "area 1: 0 added, 0 updated, 0 replaced, 40 unchanged, 0 skipped\n");
  EXPECT_EQ(run.err, "filebase: warning: " + area +
                         "/calcu.zip: description kept as set; FILES.BBS now says \"Would you believe a calculator "
                         "batch file?...\"\n");
  EXPECT_EQ(read_rows(database()), old);
  run = ok({"import", base(), "1", area});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_rows(database()), old);

  run = ok({"import", base(), "1", area, "--refresh"});
  EXPECT_EQ(run.out, "area 1: 0 added, 2 updated, 0 replaced, 38 unchanged, 0 skipped\n");
  std::vector<FileRow> rows = read_rows(database());
  EXPECT_EQ(row_named(rows, "calcu.zip")->description.substr(0, 42), "Would you believe a calculator batch file?");
  EXPECT_EQ(row_named(rows, "m.zip")->file_date, "2010-12-15");
}

// Another program deletes the last file of the base, and SQLite gives the next new
// file its id: what the program's own table said of the deleted file (its set
// description) must not hold for the new one.
TEST_F(OperatorEditsTest, ANewFileOnTheIdOfADeletedOneStartsAfresh) {
  const std::string area =
      area_of({{"A.TXT", "a"}, {"B.TXT", "b"}, {"FILES.BBS", "A.TXT One\r\nB.TXT Two\r\nC.TXT Three\r\n"}});
  ok({"import", base(), "1", area, "--quiet"});
  ok({"set", base(), "1", "B.TXT", "--desc", "Edited", "--uploader", "Bob"});
  execute_sql(database(), "DELETE FROM files WHERE name = 'B.TXT'");
  std::filesystem::remove(area + "/B.TXT");
  write_bytes(area + "/C.TXT", "c");
  ok({"import", base(), "1", area});
  std::vector<FileRow> rows = read_rows(database());
  ASSERT_EQ(row_named(rows, "C.TXT")->id, 2);
  EXPECT_EQ(row_named(rows, "C.TXT")->description, "Three");

  write_bytes(area + "/FILES.BBS", "A.TXT One\r\nC.TXT Three, changed\r\n");
  const ProgramRun run = ok({"import", base(), "1", area, "--uploader", "Ann"});
  EXPECT_EQ(run.err, "");
  rows = read_rows(database());
  EXPECT_EQ(row_named(rows, "C.TXT")->description, "Three, changed");
  EXPECT_EQ(row_named(rows, "C.TXT")->uploader, "Ann");
}

// What export writes (downloads and dates on each line) imports into an empty base to
// the same names, sizes, dates, downloads and descriptions.
TEST_F(OperatorEditsTest, TheRealAreaExportedImportsToTheSameFiles) {
  struct Way {
    const char* what;
    bool with_files_bbs;
    std::vector<std::string> options;
  };
  const std::vector<Way> ways = {
      {"dated by its FILES.BBS", true, {}},
      {"described by the archives, dated by them", false, {}},
      {"dated by the file system", true, {"--date", "file"}},
  };
  int n = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    const std::string tag = std::to_string(++n);
    const std::string area = real_area("area" + tag, way.with_files_bbs);
    const std::string first = dir_ / ("first" + tag);
    ok({"init", first});
    std::vector<std::string> arguments = {"import", first, "2", area};
    arguments.insert(arguments.end(), way.options.begin(), way.options.end());
    ok(arguments);
    ok({"set", first, "2", "cmdow18.zip", "--downloads", "31", "--date", "2019-05-06"});
    ok({"set", first, "2", "m.zip", "--desc", "12:30 is when\nthe meeting starts", "--downloads", "7"});
    const ProgramRun exported = ok({"export", first, "2"});
    EXPECT_EQ(exported.err, "");

    const std::string copy = dir_ / ("copy" + tag);
    copy_directory(area, copy, {"FILES.BBS"});
    write_bytes(copy + "/FILES.BBS", exported.out);
    const std::string second = dir_ / ("second" + tag);
    ok({"init", second});
    EXPECT_EQ(ok({"import", second, "2", copy}).err, "");

    std::vector<FileRow> was = read_rows(first + "/filebase.db");
    std::vector<FileRow> is = read_rows(second + "/filebase.db");
    ASSERT_EQ(is.size(), 40u);
    ASSERT_EQ(was.size(), is.size());
    for (std::size_t i = 0; i < was.size(); ++i) {
      SCOPED_TRACE(was[i].name);
      EXPECT_EQ(is[i].name, was[i].name);
      EXPECT_EQ(is[i].size, was[i].size);
      EXPECT_EQ(is[i].file_date, was[i].file_date);
      EXPECT_EQ(is[i].downloads, was[i].downloads);
      EXPECT_EQ(is[i].description, was[i].description);
    }
    EXPECT_EQ(row_named(is, "cmdow18.zip")->downloads, 31);
  }
}

}  // namespace
