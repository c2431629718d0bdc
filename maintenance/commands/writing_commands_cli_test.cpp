// The commands that change the base (import, add, set, move, remove, prune) share one
// way of opening, beginning, working and committing, and of saying what a failure left
// undone. The built `filebase` run end to end: each failure's exact line and status,
// and the base as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/testing/test_support.h"

namespace {

class WritingCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir_ / "up");
    write_bytes(dir_ / "up/A.TXT", "a");
    ASSERT_EQ(run_filebase({"init", base()}).status, 0);
    ASSERT_EQ(run_filebase({"import", base(), "1", dir_ / "up", "--quiet"}).status, 0);
  }
  std::string base() const { return dir_ / "base"; }
  std::string database() const { return dir_ / "base/filebase.db"; }

  struct Case {
    std::vector<std::string> arguments;
    std::string err;  // the one line of standard error, without "filebase: " and the line end
  };
  /// Runs each case with --wait 0: exit status 1, that line, nothing on standard
  /// output, and the base as it was.
  void expect_failures(const std::vector<Case>& cases) {
    const std::vector<FileRow> before = read_rows(database());
    for (const Case& c : cases) {
      std::vector<std::string> arguments = c.arguments;
      arguments.insert(arguments.end(), {"--wait", "0"});
      const ProgramRun run = run_filebase(arguments);
      EXPECT_EQ(run.status, 1) << c.err;
      EXPECT_EQ(run.err, "filebase: " + c.err + "\n");
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(read_rows(database()), before) << c.err;
    }
  }

  TempDir dir_;
};

// Another program holds the write lock: the base opens, the transaction cannot begin,
// and every command says what it did not do.
TEST_F(WritingCommandsTest, AHeldBaseIsAChangeNotMade) {
  const std::string held = database() + ": in use by another program; gave up after waiting 0 s; ";
  HeldWriteLock lock(database());
  expect_failures({
      {{"import", base(), "1", dir_ / "up"}, held + "nothing imported"},
      {{"add", base(), "1", dir_ / "up/A.TXT"}, held + "nothing added"},
      {{"set", base(), "1", "A.TXT", "--downloads", "3"}, held + "nothing changed"},
      {{"move", base(), "1", "A.TXT", "2"}, held + "nothing moved"},
      {{"remove", base(), "1", "A.TXT"}, held + "nothing removed"},
      {{"prune", base(), "1", dir_ / "up"}, held + "nothing removed"},
  });
}

// A base that cannot be opened is said as it is, but by the commands that catch the stop
// signals (a stop may end the wait for the base); a file that is not there was never
// changed.
TEST_F(WritingCommandsTest, WhatWasNeverTriedIsSaidAsItIs) {
  const std::string none = dir_ / "none";
  const std::string missing = none + ": no file base here (no such directory)";
  expect_failures({
      {{"import", none, "1", dir_ / "up"}, missing + "; nothing imported"},
      {{"add", none, "1", dir_ / "up/A.TXT"}, missing + "; nothing added"},
      {{"set", none, "1", "A.TXT", "--downloads", "3"}, missing},
      {{"move", none, "1", "A.TXT", "2"}, missing},
      {{"remove", none, "1", "A.TXT"}, missing},
      {{"prune", none, "1", dir_ / "up"}, missing},
      {{"prune", none, "1", dir_ / "up", "--dry-run"}, missing},
      {{"set", base(), "1", "NOPE", "--downloads", "3"}, "NOPE: no such file in area 1"},
      {{"move", base(), "1", "NOPE", "2"}, "NOPE: no such file in area 1"},
      {{"remove", base(), "1", "NOPE"}, "NOPE: no such file in area 1"},
  });
}

}  // namespace
