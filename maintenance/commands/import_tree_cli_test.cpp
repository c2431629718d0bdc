// The built `filebase` run end to end on the imports that a cron job runs every hour:
// quiet when nothing changed, helpful when an entry names no file or two names differ
// only in case, and a whole directory tree imported into one area, each file with its
// directory below the tree's root.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "filebase/own_tables.h"
#include "filebase/sqlite_handles.h"
#include "maintenance/testing/archive_writer.h"
#include "maintenance/testing/test_support.h"

namespace {

// 2001-02-03 04:05:06 UTC.
constexpr std::int64_t kSomeTime = 981173106;

class ImportTreeTest : public ::testing::Test {
 protected:
  std::string base() const { return dir_ / "base"; }
  std::string database() const { return dir_ / "base/filebase.db"; }
  std::string path(const std::string& name) const { return dir_ / name; }

  void SetUp() override { ASSERT_EQ(run_filebase({"init", base()}).status, 0); }

  /// Files of these names and contents under `root` (names may hold '/'), all dated kSomeTime.
  void make_files(const std::string& root, const std::map<std::string, std::string>& files) {
    for (const auto& [name, content] : files) {
      const std::string file = root + "/" + name;
      std::filesystem::create_directories(std::filesystem::path(file).parent_path());
      write_bytes(file, content);
      set_modified(file, kSomeTime);
    }
  }

  /// A symbolic link at `at` to `target`, owned by `owner`.
  static void link(const std::string& target, const std::string& at, uid_t owner) {
    std::filesystem::create_symlink(target, at);
    ASSERT_EQ(lchown(at.c_str(), owner, static_cast<gid_t>(-1)), 0) << at;
  }

  /// Each file of the area: its description, and its directory as the list generator's
  /// library is to read it (the stale-row guard of the program's own table included).
  std::map<std::string, std::pair<std::string, std::string>> files_of_area(int area) {
    sqlite3* raw = nullptr;
    sqlite3_open_v2(database().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    SqliteDatabase db(raw);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(raw, "SELECT id, name, description FROM files WHERE area = ?1", -1, &s, nullptr);
    sqlite3_stmt* directory = nullptr;
    sqlite3_prepare_v2(raw, kOriginDirectorySql, -1, &directory, nullptr);
    sqlite3_bind_int(s, 1, area);
    std::map<std::string, std::pair<std::string, std::string>> files;
    const auto text = [](sqlite3_stmt* statement, int column) {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return bytes == nullptr ? std::string() : std::string(bytes);
    };
    while (sqlite3_step(s) == SQLITE_ROW) {
      sqlite3_reset(directory);
      sqlite3_bind_int64(directory, 1, sqlite3_column_int64(s, 0));
      const std::string place = sqlite3_step(directory) == SQLITE_ROW ? text(directory, 0) : "(none)";
      files[text(s, 1)] = {text(s, 2), place};
    }
    sqlite3_finalize(directory);
    sqlite3_finalize(s);
    return files;
  }

  TempDir dir_;
};

// A cron job imports the area every hour with --quiet: what the last import told is
// not told again while its cause stays, and what is new is told.
TEST_F(ImportTreeTest, AQuietImportOfAnUnchangedAreaPrintsNothing) {
  const std::string area = path("area");
  const std::string cut = read_bytes(realdata_path("area-bfds/m.zip")).substr(0, 3000);
  make_files(area, {{"ifp1p158.zip", "not an archive, named as one"},
                    {"A.TXT", "a"},
                    {"-README.TXT", "r"},
                    {"tool.zip", "one"},
                    {"TOOL.ZIP", "two"},
                    {"A-NAME-LONGER-THAN-THE-LISTS-SHOW.TXT", "l"},
                    {"CUT.ZIP", cut},
                    {"FILES.BBS", "ifp1s158.zip  IFP pack\r\n-README.TXT  Read me\r\nA.TXT  02/30/95  Not a day\r\n"
                                  "TOOL.ZIP  The tool\r\n"}});
  const bool root = geteuid() == 0;
  if (root) link(area + "/A.TXT", area + "/PLANTED.TXT", 65534);
  const std::string told =
      "filebase: warning: " + area + "/FILES.BBS:2: -README.TXT: the line begins with '-' and is read as a ruler, "
      "not as this file's entry (quote the name to make it one)\n"
      "filebase: warning: " + area + "/FILES.BBS:1: ifp1s158.zip: no such file, skipped (did you mean ifp1p158.zip?)\n" +
      (root ? "filebase: warning: " + area + "/PLANTED.TXT: symbolic link of another user (uid 65534), not followed; "
              "skipped\n"
            : "") +
      "filebase: warning: " + area + "/FILES.BBS:3: A.TXT: 02/30/95 is not a calendar date; dated by the file instead\n";

  const ProgramRun first = run_filebase({"import", base(), "1", area, "--quiet"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "");
  EXPECT_EQ(first.err.substr(0, told.size()), told);
  for (const std::string& also :
       {area + "/A-NAME-LONGER-THAN-THE-LISTS-SHOW.TXT: name longer than 35 bytes; the lists show it cut\n",
        area + "/CUT.ZIP: not a readable archive (",
        area + "/tool.zip: same name as another file of this import (ignoring case), skipped; " + area +
            "/TOOL.ZIP is kept\n"}) {
    EXPECT_NE(first.err.find(also), std::string::npos) << also << "\n" << first.err;
  }

  // Nothing changed: nothing to say, hour after hour.
  for (int hour = 1; hour <= 2; ++hour) {
    const ProgramRun again = run_filebase({"import", base(), "1", area, "--quiet"});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "");
  }
  // Without --quiet all is told, as before.
  const ProgramRun loud = run_filebase({"import", base(), "1", area});
  EXPECT_EQ(loud.err, first.err);
  EXPECT_EQ(loud.out, "area 1: 0 added, 0 updated, 0 replaced, 6 unchanged, " + std::string(root ? "3" : "2") +
                          " skipped\n");

  // A new entry at the top moves the others down: they are the same entries. Another
  // broken archive under the old name is news.
  write_bytes(area + "/FILES.BBS", "TOOL.ZIP  The tool\r\n" + read_bytes(area + "/FILES.BBS"));
  write_bytes(area + "/CUT.ZIP", cut.substr(0, 2000));
  const ProgramRun changed = run_filebase({"import", base(), "1", area, "--quiet"});
  EXPECT_EQ(changed.status, 0);
  EXPECT_EQ(changed.err.rfind("filebase: warning: " + area + "/CUT.ZIP: not a readable archive (", 0), 0u) << changed.err;
  EXPECT_EQ(std::count(changed.err.begin(), changed.err.end(), '\n'), 1) << changed.err;
  // The same directory into another area is another import, with its own memory.
  const ProgramRun other_area = run_filebase({"import", base(), "2", area, "--quiet"});
  EXPECT_NE(other_area.err.find("-README.TXT: the line begins with '-'"), std::string::npos) << other_area.err;
  EXPECT_EQ(other_area.err, run_filebase({"import", base(), "3", area}).err);
}

// Warnings about what an archive holds are remembered with the archive: the same
// archive is no news, another one under its name is.
TEST_F(ImportTreeTest, AQuietImportTellsAgainOfANewArchiveUnderAnOldName) {
  const std::string area = path("area");
  const auto signed_zip = [&](const std::string& signature) {
    write_archive(path("made.zip"), ArchiveKind::zip, {{"FILE_ID.DIZ", signature}, {"README.TXT", "Read me."}});
    make_files(area, {{"SIGNED.ZIP", read_bytes(path("made.zip"))}});
  };
  const std::string not_text =
      "filebase: warning: " + area + "/SIGNED.ZIP: its FILE_ID.DIZ is not text (it holds NUL bytes); imported "
      "without it\n";
  signed_zip(std::string("\x89\x01\x15\x03\x05\x00\x35\x2e", 8));
  EXPECT_EQ(run_filebase({"import", base(), "1", area, "--quiet"}).err, not_text);
  EXPECT_EQ(run_filebase({"import", base(), "1", area, "--quiet"}).err, "");
  signed_zip(std::string("\x89\x01\x15\x03\x05\x00\x8c\x41\x96\x1d", 10));
  EXPECT_EQ(run_filebase({"import", base(), "1", area, "--quiet"}).err, not_text);
}

TEST_F(ImportTreeTest, ARecursiveImportTakesTheWholeTreeIntoOneArea) {
  const std::string tree = path("docs");
  const std::string arj_area = realdata_path("area-bfds");
  make_files(tree, {{"FILES.BBS", "calcu.zip     Top level\r\n\"old docs\"    A directory\r\n"},
                    {"old docs/DESCRIPT.ION", "browse2.zip From the DESCRIPT.ION below\r\n"},
                    {"old docs/deeper/FILES.BBS", "Calcu.Zip  The same name, deeper\r\nNOTE.TXT  A note\r\n"},
                    {"old docs/deeper/NOTE.TXT", "n"},
                    {"old docs/deeper/Calcu.Zip", "another calcu"},
                    {"Zeta/Z.TXT", "z"},
                    {".hidden/H.TXT", "h"},
                    {"skipped/S.TXT", "s"}});
  for (const char* name : {"calcu.zip", "m.zip"}) {
    write_bytes(tree + "/" + name, read_bytes(arj_area + "/" + name));
  }
  write_bytes(tree + "/old docs/browse2.zip", read_bytes(arj_area + "/browse2.zip"));
  // A link to a directory outside the tree, of root's (or the caller's): followed; one
  // back up the tree: walked once.
  make_files(path("elsewhere"), {{"E.TXT", "e"}});
  link(path("elsewhere"), tree + "/linked", geteuid());
  link("..", tree + "/old docs/up", geteuid());
  const bool root = geteuid() == 0;
  if (root) link(path("elsewhere"), tree + "/planted", 65534);

  const ProgramRun run = run_filebase({"import", base(), "4", tree, "--recursive", "--exclude", "skipped"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "area 4: 6 added, 0 updated, 0 replaced, 0 unchanged, " + std::string(root ? "2" : "1") +
                         " skipped\n");
  EXPECT_EQ(run.err, (root ? "filebase: warning: " + tree + "/planted: symbolic link of another user (uid 65534), "
                             "not followed; skipped\n"
                           : std::string()) +
                         "filebase: warning: " + tree + "/old docs/up: the same directory as " + tree +
                         " (reached through a symbolic link), not walked again\n"
                         "filebase: warning: " + tree + "/old docs/deeper/Calcu.Zip: same name as another file of "
                         "this import (ignoring case), skipped; " + tree + "/calcu.zip is kept\n");
  std::map<std::string, std::pair<std::string, std::string>> files = files_of_area(4);
  EXPECT_EQ(files.size(), 6u);
  EXPECT_FALSE(files["m.zip"].first.empty()) << "its FILE_ID.DIZ";
  EXPECT_EQ(files["m.zip"].second, "");
  const std::map<std::string, std::pair<std::string, std::string>> expected = {
      {"calcu.zip", {"Top level", ""}},
      {"E.TXT", {"", "linked"}},
      {"browse2.zip", {"From the DESCRIPT.ION below", "old docs"}},
      {"NOTE.TXT", {"A note", "old docs/deeper"}},
      {"Z.TXT", {"", "Zeta"}},
  };
  for (const auto& [name, described] : expected) EXPECT_EQ(files[name], described) << name;
  // The order of the import: each directory's files, then its subdirectories by name.
  std::vector<std::string> order;
  for (const FileRow& row : read_rows(database())) order.push_back(row.name);
  EXPECT_EQ(order, (std::vector<std::string>{"calcu.zip", "m.zip", "E.TXT", "browse2.zip", "NOTE.TXT", "Z.TXT"}));

  // A file moved to another directory of the tree is the same file, in its new place;
  // nothing else has changed.
  std::filesystem::rename(tree + "/Zeta/Z.TXT", tree + "/old docs/Z.TXT");
  const ProgramRun moved = run_filebase({"import", base(), "4", tree, "--recursive", "--exclude", "skipped", "--quiet"});
  EXPECT_EQ(moved.status, 0);
  EXPECT_EQ(moved.err, "");
  EXPECT_EQ(files_of_area(4)["Z.TXT"].second, "old docs");
  EXPECT_EQ(read_rows(database()).back().name, "Z.TXT");
  const ProgramRun again = run_filebase({"import", base(), "4", tree, "--recursive", "--exclude", "skipped"});
  EXPECT_EQ(again.out, "area 4: 0 added, 0 updated, 0 replaced, 6 unchanged, " + std::string(root ? "2" : "1") +
                           " skipped\n");

  // prune counts the names of the tree as import --recursive takes them; without
  // --recursive the files of the subdirectories are gone from the top.
  EXPECT_EQ(run_filebase({"prune", base(), "4", tree, "--recursive", "--dry-run"}).out,
            "area 4: 0 would be removed, 6 kept\n");
  EXPECT_EQ(run_filebase({"prune", base(), "4", tree, "--dry-run"}).out,
            "area 4: E.TXT would be removed\narea 4: browse2.zip would be removed\narea 4: NOTE.TXT would be "
            "removed\narea 4: Z.TXT would be removed\narea 4: 4 would be removed, 2 kept\n");

  // Without --recursive only the top: an entry naming a directory names no file.
  const ProgramRun flat = run_filebase({"import", base(), "5", tree});
  EXPECT_EQ(flat.out, "area 5: 2 added, 0 updated, 0 replaced, 0 unchanged, " + std::string(root ? "2" : "1") +
                          " skipped\n");
  EXPECT_NE(flat.err.find("FILES.BBS:2: old docs: not a regular file, skipped"), std::string::npos) << flat.err;
}

}  // namespace
