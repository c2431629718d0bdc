// The settings check on small boards: one row per mistake, with the exact lines the
// check prints for it. Each board starts from a sound one (a base with one file in the
// one listed area) that gives no finding at all.
#include "maintenance/check/check_board.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "filebase/own_tables.h"
#include "filebase/schema.h"
#include "filebase/sqlite_handles.h"
#include "filebase/testing/counted_sleeps.h"
#include "testing/temp_dir.h"

namespace {

using test_files::TempDir;

constexpr std::int64_t kNow = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
// An upload 100 seconds before the check lies well inside the 14 days of NEWDAYS and not in the
// future, so the sound board's file counts in both lists.
const std::string kRecently = std::to_string(kNow - 100);
// The check quotes this message as the list generator prints it. The findings are compared as
// whole strings, so the spelling inside the quotes is part of what is expected.
const std::string kUnknown = " (\"uknown keyword in configfile-line\")";

// The expected findings rely on these line numbers: FILESBASE is 1, FILESCONFIG 2, ALLFILES 3,
// NEWFILES 4 and NEWDAYS 5, and the first line that a row appends is 6. A line added here would
// shift the numbers in nearly every table below.
const std::string kSettings = "FILESBASE base\nFILESCONFIG areas\nALLFILES all.txt\nNEWFILES new.txt\nNEWDAYS 14\n";
const std::string kAreas = "AREABEGIN\nNAME Utils\nNUMBER 1\nDESC Utilities\nFLAGS 0\nAREAEND\n";
// (area, name, size, file_date, uploaded, listable, description)
const std::string kRows = "(1, 'A.ZIP', 100, '2001-01-01', " + kRecently + ", 1, 'An archive')";
// The list names appear in upper case although the settings write them in lower case. Rows in
// which only one of the two lists changes reuse the other line by its index.
const std::vector<std::string> kSoundSummary = {"all-files list ALL.TXT: 1 file in 1 area, 100 bytes",
                                                "new-files list NEW.TXT: 1 file in 1 area, 100 bytes, NEWDAYS 14"};
// The same words as the constant of that name in check_board.cpp; the two have to be changed
// together.
const std::vector<std::string> kNoList = {"no list is written: the list generator stops before it writes one"};

/// `text` with its line `number` (from 1) replaced by `line`, or `line` appended when
/// the number is beyond the last line; an empty `line` removes the line.
std::string with_line(const std::string& text, std::size_t number, const std::string& line) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each line of `text` has to end in a newline. Without one at the end, find would give npos,
  // `end + 1` would become 0, and the loop would start again from the beginning.
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // This test comes before the one for an empty `line`, so a number beyond the end always appends.
  // It also keeps the erase and the replacement below within the lines there are. `number` counts
  // from 1, so 0 must not be passed.
  if (number > lines.size()) {
    lines.push_back(line);
  } else if (line.empty()) {
    lines.erase(lines.begin() + static_cast<long>(number - 1));
  } else {
    lines[number - 1] = line;
  }
  std::string result;
  // Every line gets its newline back, so the result can be passed to `with_line` again, as the
  // nested calls in the tables do.
  for (const std::string& l : lines) result += l + "\n";
  return result;
}
std::string appended(const std::string& text, const std::string& line) { return with_line(text, 1000, line); }

void execute(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  // From here on the handle object owns the connection, so it also ends when an ASSERT below
  // returns early.
  SqliteDatabase database(raw);
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

// One board and what the check should say about it. The defaults describe the sound board, so a
// row names only what differs from it. The rows use designated initializers, which must follow the
// order of the members here; moving a member means reordering the rows that name it.
struct Row {
  std::string what;
  std::string settings = kSettings;
  std::string areas = kAreas;
  // An empty string is not the same as none: it gives a database with its tables but without any
  // files.
  std::optional<std::string> rows = kRows;  // none: no database at all
  // Runs after the files of the board have been made, so it can change or replace them as well as
  // add others.
  std::function<void(const TempDir&)> setup = nullptr;
  // Compared for every row that runs, unlike the summary: a row that leaves it out expects no
  // finding at all.
  std::vector<std::string> findings = {};
  std::vector<std::string> summary = {};  // empty: not compared
  bool needs_permissions = false;         // root reads and writes whatever it likes
  bool needs_root = false;                // only root can give a link to another user
};

/// A setup that plants a symbolic link `name` to `target` of another user (65534), as
/// the board's own user may where the run reads and writes.
std::function<void(const test_files::TempDir&)> others_link(const std::string& target, const std::string& name) {
  return [target, name](const test_files::TempDir& dir) {
    // A target that is already there is left as it is. That lets a row make a directory first and
    // have the link lead to it; otherwise a small file is made for the link to reach.
    if (!std::filesystem::exists(dir / target)) dir.make_file(target, "root only\n");
    // The target is stored as given, without a directory, and the system resolves it from the
    // place of the link. Link and target therefore have to lie side by side, as they do in the
    // rows below.
    ASSERT_EQ(symlink(target.c_str(), (dir / name).c_str()), 0) << name;
    // lchown changes the owner of the link itself; chown would follow it and change the target.
    // Giving a file to another user takes root, hence `needs_root` in the rows that use this.
    ASSERT_EQ(lchown((dir / name).c_str(), 65534, 65534), 0) << name;
  };
}

/// A setup that moves the file `name` to NAME.real and puts another user's link to it
/// in its place.
std::function<void(const test_files::TempDir&)> behind_others_link(const std::string& name) {
  return [name](const test_files::TempDir& dir) {
    // The contents move along: `areas` becomes `areas.real`, still a valid area file, so the owner
    // of the link is the only thing wrong with the board.
    ASSERT_EQ(rename((dir / name).c_str(), (dir / name + ".real").c_str()), 0) << name;
    // The target exists after the rename, so others_link makes no file and only plants the link.
    others_link(name + ".real", name)(dir);
  };
}

// Builds each board in a temporary directory of its own, makes that the current directory, runs
// the check there and compares the formatted findings, their order included. Since the rows work
// with the process's current directory, they cannot run side by side in one process.
void run_rows(const std::vector<Row>& rows) {
  const std::filesystem::path previous = std::filesystem::current_path();
  for (const Row& row : rows) {
    // Both skips stand before the change of directory, so they have nothing to put back. A run as
    // root leaves out the rows that rely on refused permissions, and a run as another user those
    // that need a foreign link; covering the whole table takes both kinds of run.
    if (row.needs_permissions && geteuid() == 0) continue;
    if (row.needs_root && geteuid() != 0) continue;
    TempDir dir;
    // The settings name their files by relative paths, and several findings speak of "the current
    // directory", so the check has to run from inside the board.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    dir.make_file("board.prm", row.settings);
    dir.make_file("areas", row.areas);
    dir.make_dir("base");
    // The directory `base` exists in any case. Without rows it stays empty, which is how a row
    // gets a board with no database, or one where its setup puts a file of its own.
    if (row.rows) {
      // As `filebase init` makes it: the shared schema and the maintenance program's own tables.
      std::string sql = std::string(kFileBaseSchema) + kOwnTablesSchema;
      // VALUES without a row after it is a syntax error in SQL, so the INSERT is left out when
      // there are no files.
      if (!row.rows->empty()) {
        sql += "INSERT INTO files (area, name, size, file_date, uploaded, listable, description) VALUES " + *row.rows +
               ";";
      }
      execute(dir / "base/filebase.db", sql);
    }
    // An ASSERT that fails inside a setup returns only from the setup, so the check still runs and
    // the row's comparison follows.
    if (row.setup) row.setup(dir);

    // The name is given without a directory because it comes back at the start of the findings, as
    // in "board.prm:6:".
    const BoardCheck check = check_board("board.prm", kNow);
    std::vector<std::string> findings;
    for (const Finding& f : check.findings) findings.push_back(format_finding(f));
    // EXPECT and not ASSERT: after a mismatch the rest of the table still runs, and the directory
    // is still put back.
    EXPECT_EQ(findings, row.findings) << row.what;
    if (!row.summary.empty()) {
      EXPECT_EQ(check.summary, row.summary) << row.what;
    }
    // Done before `dir` goes out of scope at the end of the turn, so the process no longer stands
    // in the directory of a finished row.
    ASSERT_EQ(chdir(previous.c_str()), 0);
  }
}

TEST(CheckBoard, ASoundBoardHasNoFindings) {
  // No findings are given, so none may come. The other tables depend on this row: if the sound
  // board itself gave a finding, it would turn up in each of their rows too.
  run_rows({{.what = "sound", .summary = kSoundSummary}});
}

TEST(CheckBoard, SettingsFile) {
  // "ALLFILES " takes 9 characters and this path 70, which makes exactly the 79 of one read. The
  // "ABCDE" that the row adds falls into the next read and becomes an unknown line. The letters
  // are capitals already, so the upper-casing of paths does not change the expected text.
  const std::string path70(70, 'P');
  // For NEWDAYS 100000 the cut-off is 100,000 times 86,400, or 8,640,000,000 seconds, before kNow,
  // which gives -6,940,000,000. Taken modulo 2^32 that is 1,649,934,592, a moment on 2022-04-14,
  // the day the finding names. The NODESC row gives two findings for one line because two limits
  // apply: the text is over 59 characters, and the line, at 88, is over the 79 of a read.
  run_rows({
      {.what = "misspelt keyword",
       .settings = appended(kSettings, "ALLFILE all.txt"),
       .findings = {"board.prm:6: error: unknown keyword ALLFILE (did you mean ALLFILES?): the line is ignored" +
                    kUnknown}},
      {.what = "a keyword of the area file",
       .settings = appended(kSettings, "AREABEGIN"),
       .findings = {"board.prm:6: error: unknown keyword AREABEGIN (a keyword of the area file): the line is ignored" +
                    kUnknown}},
      {.what = "keyword given twice",
       .settings = appended(kSettings, "allfiles other.txt"),
       .findings = {"board.prm:6: warning: ALLFILES given again (first on line 3): this line wins"},
       .summary = {"all-files list OTHER.TXT: 1 file in 1 area, 100 bytes", kSoundSummary[1]}},
      {.what = "value cut at a blank",
       .settings = with_line(kSettings, 3, "ALLFILES my lists/all.txt"),
       .findings = {"board.prm:3: error: ALLFILES value cut at the blank: the list will be written to MY "
                    "(\"lists/all.txt\" is ignored)"}},
      {.what = "line longer than a read",
       .settings = with_line(kSettings, 3, "ALLFILES " + path70 + "ABCDE"),
       .findings = {"board.prm:3: error: line longer than the 79 characters a read takes: the ALLFILES value is cut "
                    "there: the list will be written to " + path70 + "; the rest is read as a line of its own" +
                    kUnknown}},
      {.what = "NODESC longer than a read",
       .settings = appended(kSettings, "NODESC " + std::string(60, 'n') + " " + std::string(20, 'm')),
       .findings = {"board.prm:6: warning: NODESC text longer than 59 characters is cut to \"" + std::string(59, 'n') +
                        "\"",
                    "board.prm:6: warning: line longer than the 79 characters a read takes: the NODESC text is cut "
                    "there; the rest is read as a line of its own" + kUnknown}},
      {.what = "DESCLAYOUT misspelt",
       .settings = appended(kSettings, "DESCLAYOUT kepp"),
       .findings = {"board.prm:6: warning: DESCLAYOUT kepp is neither FLOW nor KEEP (did you mean KEEP?): the line is "
                    "ignored" + kUnknown + " and the lists re-flow the descriptions"}},
      {.what = "DESCLAYOUT unknown after a KEEP",
       .settings = appended(appended(kSettings, "DESCLAYOUT KEEP"), "DescLayout wide"),
       .findings = {"board.prm:7: warning: DESCLAYOUT wide is neither FLOW nor KEEP: the line is ignored" + kUnknown +
                    " and the lists keep the descriptions' lines"}},
      {.what = "DESCLAYOUT with a word after its value",
       .settings = appended(kSettings, "DESCLAYOUT KEEP lines"),
       .findings = {"board.prm:6: warning: DESCLAYOUT value cut at the blank: the lists keep the descriptions' lines "
                    "(\"lines\" is ignored)"}},
      {.what = "DESCLAYOUT as meant", .settings = appended(kSettings, "desclayout keep"), .summary = kSoundSummary},
      {.what = "keyword without value",
       .settings = appended(kSettings, "HEADER"),
       .findings = {"board.prm:6: error: HEADER without a value: the line is ignored" + kUnknown}},
      {.what = "byte-order mark",
       .settings = "\xEF\xBB\xBF" + kSettings,
       .findings = {"board.prm: error: no FILESBASE: the list generator stops with \"FILESBASE-Statement not "
                    "configured\"",
                    "board.prm:1: error: a UTF-8 byte-order mark before FILESBASE hides the keyword: the line is "
                    "ignored" + kUnknown},
       .summary = kNoList},
      {.what = "tab between keyword and value",
       .settings = with_line(kSettings, 3, "ALLFILES\tall.txt"),
       .findings = {"board.prm:3: error: a tab between ALLFILES and its value makes them one word: the line is "
                    "ignored" + kUnknown},
       .summary = {"no all-files list (no ALLFILES)", kSoundSummary[1]}},
      {.what = "tab before the keyword",
       .settings = with_line(kSettings, 5, "\tNEWDAYS 14"),
       .findings = {"board.prm: error: no NEWDAYS: the new-files list reaches back 0 days and stays empty",
                    "board.prm:5: error: a tab before NEWDAYS hides the keyword: the line is ignored" + kUnknown}},
      {.what = "NEWDAYS missing",
       .settings = with_line(kSettings, 5, ""),
       .findings = {"board.prm: error: no NEWDAYS: the new-files list reaches back 0 days and stays empty"}},
      {.what = "NEWDAYS not a number",
       .settings = with_line(kSettings, 5, "NEWDAYS seven"),
       .findings = {"board.prm:5: error: NEWDAYS seven is not a number: it is read as 0 and the new-files list "
                    "stays empty"}},
      {.what = "NEWDAYS with letters after its digits",
       .settings = with_line(kSettings, 5, "NEWDAYS 14days"),
       .findings = {"board.prm:5: warning: NEWDAYS 14days is read as 14"}},
      {.what = "NEWDAYS 0",
       .settings = with_line(kSettings, 5, "NEWDAYS 0"),
       .findings = {"board.prm:5: error: NEWDAYS 0: the new-files list reaches back 0 days and stays empty"}},
      {.what = "NEWDAYS below 0",
       .settings = with_line(kSettings, 5, "NEWDAYS -3"),
       .findings = {"board.prm:5: error: NEWDAYS -3 is below 0: the cut-off lies after the run and the new-files "
                    "list stays empty"}},
      {.what = "NEWDAYS so large that the cut-off wraps",
       .settings = with_line(kSettings, 5, "NEWDAYS 100000"),
       .findings = {"board.prm:5: error: NEWDAYS 100000 reaches back before 1970: the cut-off wraps around and the "
                    "new-files list holds the files uploaded after 2022-04-14"}},
      {.what = "Ctrl-Z before the end",
       .settings = kSettings + "\x1A" "HEADER x.tpl\n",
       .findings = {"board.prm:6: warning: a Ctrl-Z (byte 26) ends the file here: the list generator reads nothing "
                    "after it"}},
      {.what = "Ctrl-Z as the end mark", .settings = kSettings + "\x1A\r\n", .summary = kSoundSummary},
      {.what = "neither list",
       .settings = "FILESBASE base\nFILESCONFIG areas\n",
       .findings = {"board.prm: error: neither ALLFILES nor NEWFILES: no list is written"},
       .summary = {"no all-files list (no ALLFILES)", "no new-files list (no NEWFILES)"}},
  });
}

// Paths in the settings that lead nowhere, to the wrong kind of file or to a file with another
// use. The messages show a path in upper case, as the settings reader keeps it, but name an entry
// that was found as it is written on disk: "LISTS/ALL.TXT" beside "lists is not writable".
TEST(CheckBoard, PathsOfTheSettings) {
  // Gives a setup that makes a FIFO. The lambda keeps only the pointer, so `name` has to outlive
  // it, which the string literals passed below do.
  const auto mkfifo_at = [](const char* name) {
    return [name](const TempDir& dir) { ASSERT_EQ(mkfifo((dir / name).c_str(), 0600), 0); };
  };
  // What a bad path costs depends on its keyword. Without its base or area file the list generator
  // stops before it writes, so those rows expect kNoList as the summary; a template that cannot be
  // read is merely left out; a list that cannot be written stops the run.
  run_rows({
      {.what = "FILESBASE does not resolve",
       .settings = with_line(kSettings, 1, "FILESBASE nobase"),
       .findings = {"board.prm:1: error: FILESBASE NOBASE does not resolve: nothing in the current directory is named "
                    "NOBASE in any case: the list generator stops with \"can't open file base\""},
       .summary = kNoList},
      {.what = "FILESCONFIG does not resolve",
       .settings = with_line(kSettings, 2, "FILESCONFIG conf\\areas"),
       .findings = {"board.prm:2: error: FILESCONFIG CONF\\AREAS cannot be read: nothing in the current directory "
                    "is named CONF in any case: the list generator stops with \"can't open area-file\""},
       .summary = kNoList},
      {.what = "FILESCONFIG is a FIFO",
       .setup = [](const TempDir& dir) {
         // run_rows has already made `areas` as a regular file, and mkfifo fails on a name that
         // exists, so the file has to go first.
         ASSERT_EQ(unlink((dir / "areas").c_str()), 0);
         ASSERT_EQ(mkfifo((dir / "areas").c_str(), 0600), 0);
       },
       .findings = {"board.prm:2: error: FILESCONFIG AREAS cannot be read: it is a FIFO, not a regular file: the list "
                    "generator stops with \"can't open area-file\""},
       .summary = kNoList},
      {.what = "template does not resolve",
       .settings = appended(kSettings, "HEADER head.tpl"),
       .findings = {"board.prm:6: error: HEADER HEAD.TPL cannot be read: nothing in the current directory is named "
                    "HEAD.TPL in any case: the list generator prints \"can`t open file HEAD.TPL\" and leaves out the "
                    "header"}},
      {.what = "template is a directory",
       .settings = appended(kSettings, "AREAFOOTER templates"),
       .setup = [](const TempDir& dir) { dir.make_dir("Templates"); },
       .findings = {"board.prm:6: error: AREAFOOTER TEMPLATES cannot be read: it is a directory: the list generator "
                    "prints \"can`t open file TEMPLATES\" and leaves out every area footer"}},
      {.what = "template is a FIFO",
       .settings = appended(kSettings, "FOOTER foot"),
       .setup = mkfifo_at("foot"),
       .findings = {"board.prm:6: error: FOOTER FOOT is a FIFO, not a regular file: the list generator waits for "
                    "what it is given"}},
      {.what = "a template that is a file the run must not publish",
       .settings = appended(appended(appended(appended(kSettings, "FOOTER base/filebase.db"), "HEADER Board.prm"),
                                     "AREAHEADER areas"),
                            "WEBFOOTER all.txt"),
       .setup = [](const TempDir& dir) { dir.make_file("ALL.TXT", "the previous list"); },
       .findings = {"board.prm:6: error: FOOTER BASE/FILEBASE.DB is the file base: the list generator copies it into "
                    "the lists as a template",
                    "board.prm:7: error: HEADER BOARD.PRM is the settings file: the list generator copies it into the "
                    "lists as a template",
                    "board.prm:8: error: AREAHEADER AREAS is the area file: the list generator copies it into the "
                    "lists as a template",
                    "board.prm:9: error: WEBFOOTER ALL.TXT is the all-files list: the list generator copies it into "
                    "every web page as a template"}},
      {.what = "template is another user's link",
       .settings = appended(kSettings, "HEADER head.tpl"),
       .setup = others_link("secret", "HEAD.TPL"),
       .findings = {"board.prm:6: error: HEADER HEAD.TPL cannot be read: HEAD.TPL is a symbolic link of another user "
                    "(uid 65534), not followed: the list generator prints \"can`t open file HEAD.TPL\" and leaves out "
                    "the header"},
       .needs_root = true},
      {.what = "area file is another user's link",
       .setup = behind_others_link("areas"),
       .findings = {"board.prm:2: error: FILESCONFIG AREAS cannot be read: areas is a symbolic link of another user "
                    "(uid 65534), not followed: the list generator stops with \"can't open area-file\""},
       .summary = kNoList,
       .needs_root = true},
      {.what = "settings file is another user's link",
       .setup = behind_others_link("board.prm"),
       .findings = {"board.prm: error: cannot be read: board.prm is a symbolic link of another user (uid 65534), not "
                    "followed: the list generator stops with \"can't open config-file\""},
       .summary = kNoList,
       .needs_root = true},
      {.what = "template with closing braces",
       .settings = appended(kSettings, "AREAHEADER head.tpl"),
       .setup = [](const TempDir& dir) {
         dir.make_file("head.tpl", "Area {A}\r\n{{B} is a brace, {x} a letter\r\nName {b} {C}}\r\n{D");
       },
       .findings = {"HEAD.TPL:1: warning: \"{A}\": the closing brace shows in the list (a placeholder is \"{\" and "
                    "its letter, without a closing brace)",
                    "HEAD.TPL:3: warning: \"{b}\", \"{C}\": the closing brace shows in the list (a placeholder is "
                    "\"{\" and its letter, without a closing brace)"}},
      {.what = "list directory missing",
       .settings = with_line(kSettings, 3, "ALLFILES lists\\all.txt"),
       .findings = {"board.prm:3: error: ALLFILES LISTS\\ALL.TXT has no directory to go to: nothing in the current "
                    "directory is named LISTS in any case: the list generator stops (\"can`t open file "
                    "LISTS\\ALL.TXT\")"}},
      {.what = "list directory not writable",
       .settings = with_line(kSettings, 3, "ALLFILES lists/all.txt"),
       .setup = [](const TempDir& dir) {
         dir.make_dir("lists");
         // Mode 0555 leaves reading and searching but takes writing away, so the directory
         // resolves and only making the list in it would fail. Root may write regardless of the
         // mode, hence `needs_permissions`.
         ASSERT_EQ(chmod((dir / "lists").c_str(), 0555), 0);
       },
       .findings = {"board.prm:3: error: ALLFILES LISTS/ALL.TXT cannot be written: lists is not writable: the list "
                    "generator stops (\"can`t open file LISTS/ALL.TXT\")"},
       .needs_permissions = true},
      {.what = "list names a directory",
       .settings = with_line(kSettings, 3, "ALLFILES lists"),
       .setup = [](const TempDir& dir) { dir.make_dir("lists"); },
       .findings = {"board.prm:3: error: ALLFILES LISTS is a directory: the list generator stops (\"can`t open file "
                    "LISTS\")"}},
      {.what = "list names a FIFO",
       .settings = with_line(kSettings, 4, "NEWFILES new"),
       .setup = mkfifo_at("new"),
       .findings = {"board.prm:4: error: NEWFILES NEW is a FIFO, not a regular file, which a list does not replace: the "
                    "list generator stops (\"can`t open file NEW\")"}},
      {.what = "list names the settings file",
       .settings = with_line(kSettings, 3, "ALLFILES board.prm"),
       .findings = {"board.prm:3: error: ALLFILES BOARD.PRM is the settings file, which a list does not replace: the list "
                    "generator stops (\"can`t open file BOARD.PRM\")"}},
      {.what = "list names the area file",
       .settings = with_line(kSettings, 4, "NEWFILES Areas"),
       .findings = {"board.prm:4: error: NEWFILES AREAS is the area file, which a list does not replace: the list "
                    "generator stops (\"can`t open file AREAS\")"}},
      {.what = "list names the file base",
       .settings = with_line(kSettings, 3, "ALLFILES base/filebase.db"),
       .findings = {"board.prm:3: error: ALLFILES BASE/FILEBASE.DB is the file base, which a list does not replace: the "
                    "list generator stops (\"can`t open file BASE/FILEBASE.DB\")"}},
      {.what = "list is another user's link",
       .setup = others_link("secret", "ALL.TXT"),
       .findings = {"board.prm:3: error: ALLFILES ALL.TXT cannot be written: ALL.TXT is a symbolic link of another "
                    "user (uid 65534), not followed: the list generator stops (\"can`t open file ALL.TXT\")"},
       .needs_root = true},
      {.what = "list's directory is another user's link",
       .settings = with_line(kSettings, 4, "NEWFILES lists/new.txt"),
       .setup = [](const test_files::TempDir& dir) {
         // Made first, so that others_link finds its target and does not make a file of that name.
         // The link is a directory on the way to the list here, not the list itself, and is
         // refused all the same.
         dir.make_dir("private");
         others_link("private", "lists")(dir);
       },
       .findings = {"board.prm:4: error: NEWFILES LISTS/NEW.TXT cannot be written: lists is a symbolic link of another "
                    "user (uid 65534), not followed: the list generator stops (\"can`t open file LISTS/NEW.TXT\")"},
       .needs_root = true},
      {.what = "a name that several entries match ignoring case",
       .settings = with_line(kSettings, 3, "ALLFILES lists/all.txt"),
       .setup = [](const TempDir& dir) {
         // Neither name is written like the upper-case LISTS of the setting, so both match only
         // when case is ignored. The one expected to be taken, `Lists`, is made second, so the
         // choice does not simply follow the order in which they were made.
         dir.make_dir("lists");
         dir.make_dir("Lists");
       },
       .findings = {"board.prm:3: warning: ALLFILES LISTS/ALL.TXT: Lists and lists differ only in case: the list "
                    "generator takes Lists"}},
      {.what = "both lists on one file",
       .settings = with_line(kSettings, 4, "NEWFILES ALL.TXT"),
       .findings = {"board.prm:4: error: NEWFILES names the file of ALLFILES (line 3): the new-files list replaces "
                    "the all-files list"}},
  });
}

// The lists' ZIP copies are paths like the lists', written only with their lists,
// and never a list of the run or the other copy.
TEST(CheckBoard, ZipCopies) {
  const std::string both = appended(appended(kSettings, "ALLFILESZIP all.zip"), "NEWFILESZIP zips/new.zip");
  const auto with_zips = [](const TempDir& dir) { dir.make_dir("zips"); };
  run_rows({
      {.what = "both copies as meant", .settings = both, .setup = with_zips, .summary = kSoundSummary},
      {.what = "a copy whose directory is missing",
       .settings = both,
       .findings = {"board.prm:7: error: NEWFILESZIP ZIPS/NEW.ZIP has no directory to go to: nothing in the current "
                    "directory is named ZIPS in any case: the list generator stops (\"can`t open file ZIPS/NEW.ZIP\")"}},
      {.what = "a copy whose directory is not writable",
       .settings = both,
       .setup = [](const TempDir& dir) {
         dir.make_dir("zips");
         // `zips` can be found but not written to; the finding therefore speaks of writing and not
         // of a missing directory as in the row before.
         ASSERT_EQ(chmod((dir / "zips").c_str(), 0555), 0);
       },
       .findings = {"board.prm:7: error: NEWFILESZIP ZIPS/NEW.ZIP cannot be written: zips is not writable: the list "
                    "generator stops (\"can`t open file ZIPS/NEW.ZIP\")"},
       .needs_permissions = true},
      {.what = "a copy that names a directory",
       .settings = appended(kSettings, "ALLFILESZIP zips"),
       .setup = with_zips,
       .findings = {"board.prm:6: error: ALLFILESZIP ZIPS is a directory: the list generator stops (\"can`t open file "
                    "ZIPS\")"}},
      {.what = "a copy on its own list",
       .settings = appended(kSettings, "ALLFILESZIP all.txt"),
       .findings = {"board.prm:6: error: ALLFILESZIP names the file of ALLFILES (line 3): the list generator stops "
                    "(\"can`t open file ALL.TXT\")"}},
      {.what = "a copy on the other list",
       .settings = appended(kSettings, "ALLFILESZIP new.txt"),
       .findings = {"board.prm:6: error: ALLFILESZIP names the file of NEWFILES (line 4): the list generator stops "
                    "(\"can`t open file NEW.TXT\")"}},
      {.what = "both copies on one file",
       .settings = appended(appended(kSettings, "ALLFILESZIP lists.zip"), "NEWFILESZIP LISTS.ZIP"),
       .findings = {"board.prm:7: error: NEWFILESZIP names the file of ALLFILESZIP (line 6): the new-files list's copy "
                    "replaces the all-files list's"}},
      {.what = "copies on files the run reads",
       .settings = appended(appended(appended(kSettings, "HEADER head.tpl"), "ALLFILESZIP head.tpl"),
                            "NEWFILESZIP board.prm"),
       .setup = [](const TempDir& dir) { dir.make_file("head.tpl", "Files\n"); },
       .findings = {"board.prm:7: error: ALLFILESZIP HEAD.TPL is the HEADER template, which a ZIP copy does not "
                    "replace: the list generator stops (\"can`t open file HEAD.TPL\")",
                    "board.prm:8: error: NEWFILESZIP BOARD.PRM is the settings file, which a ZIP copy does not "
                    "replace: the list generator stops (\"can`t open file BOARD.PRM\")"}},
      {.what = "a copy without its list",
       .settings = appended(with_line(kSettings, 4, ""), "NEWFILESZIP new.zip"),
       .findings = {"board.prm:5: warning: NEWFILESZIP without NEWFILES: no ZIP copy is written"},
       .summary = {"all-files list ALL.TXT: 1 file in 1 area, 100 bytes", "no new-files list (no NEWFILES)"}},
  });
}

// NEWHEADER and NEWFOOTER are templates like the others; F and G are their own.
TEST(CheckBoard, TheNewFilesListsOwnTemplates) {
  run_rows({
      {.what = "as meant",
       .settings = appended(appended(kSettings, "NEWHEADER newhead.tpl"), "NEWFOOTER newfoot.tpl"),
       .setup = [](const TempDir& dir) {
         // {F and {G are written here as they should be, without a closing brace, in a template
         // that knows them; this row must stay without findings.
         dir.make_file("newhead.tpl", "Files since {F, the last {G days\n");
         dir.make_file("newfoot.tpl", "{D new files\n");
       },
       .summary = kSoundSummary},
      {.what = "a NEWHEADER that cannot be read",
       .settings = appended(kSettings, "NEWHEADER newhead.tpl"),
       .findings = {"board.prm:6: error: NEWHEADER NEWHEAD.TPL cannot be read: nothing in the current directory is "
                    "named NEWHEAD.TPL in any case: the list generator prints \"can`t open file NEWHEAD.TPL\" and "
                    "leaves out the new-files list's header"}},
      {.what = "a NEWFOOTER that is the base, a NEWHEADER that is the settings",
       .settings = appended(appended(kSettings, "NEWFOOTER base/filebase.db"), "NEWHEADER board.prm"),
       .findings = {"board.prm:6: error: NEWFOOTER BASE/FILEBASE.DB is the file base: the list generator copies it "
                    "into the lists as a template",
                    "board.prm:7: error: NEWHEADER BOARD.PRM is the settings file: the list generator copies it into "
                    "the lists as a template"}},
      {.what = "a list on the NEWHEADER",
       .settings = appended(with_line(kSettings, 3, "ALLFILES newhead.tpl"), "NEWHEADER newhead.tpl"),
       .setup = [](const TempDir& dir) { dir.make_file("newhead.tpl", "New files\n"); },
       .findings = {"board.prm:3: error: ALLFILES NEWHEAD.TPL is the NEWHEADER template, which a list does not "
                    "replace: the list generator stops (\"can`t open file NEWHEAD.TPL\")"}},
      {.what = "F and G with closing braces in NEWHEADER, and in HEADER, where they are letters",
       .settings = appended(appended(kSettings, "NEWHEADER newhead.tpl"), "HEADER head.tpl"),
       .setup = [](const TempDir& dir) {
         // The small g counts as the placeholder G, and both closing braces are reported in one
         // finding for the line.
         dir.make_file("newhead.tpl", "Since {F} ({g} days)\n");
         dir.make_file("head.tpl", "All files\nnew since {F\n{G\n");
       },
       .findings = {"HEAD.TPL:2: warning: \"{F\" shows as \"F\": {F (the new-files cut-off day) and {G (NEWDAYS) are "
                    "placeholders only in NEWHEADER and NEWFOOTER, not in HEADER",
                    "NEWHEAD.TPL:1: warning: \"{F}\", \"{g}\": the closing brace shows in the list (a placeholder is "
                    "\"{\" and its letter, without a closing brace)"}},
      {.what = "NEWHEADER and NEWFOOTER without a new-files list",
       .settings = appended(appended(with_line(kSettings, 4, ""), "NEWHEADER newhead.tpl"), "NEWFOOTER newhead.tpl"),
       .setup = [](const TempDir& dir) { dir.make_file("newhead.tpl", "New files\n"); },
       .findings = {"board.prm:5: warning: NEWHEADER without NEWFILES: no list uses it",
                    "board.prm:6: warning: NEWFOOTER without NEWFILES: no list uses it"}},
  });
}

// The directory of the web site, the names of its pages and the web keywords. The rows are
// gathered in one vector from several parts, because some come out of loops, and are run together
// at the end.
TEST(CheckBoard, WebSite) {
  const std::string web = appended(kSettings, "WEBFILES www");
  // Makes `www` before it calls `more`, so a row can put entries into the directory or change its
  // mode. An empty function is allowed, and rows that need only the directory pass nullptr.
  const auto with_www = [](const std::function<void(const TempDir&)>& more) {
    return [more](const TempDir& dir) {
      dir.make_dir("www");
      if (more) more(dir);
    };
  };
  // The part that the findings about pages have in common. The name of the page is not in the
  // generator's own message, so the check puts it in front.
  const std::string stops = ": the list generator stops (\"can't replace web pages in WWW : a page's name is not a "
                            "regular file\")";
  std::vector<Row> rows = {
      {.what = "a sound site", .settings = web, .setup = with_www(nullptr), .summary = kSoundSummary},
      {.what = "WEBFILES does not resolve",
       .settings = web,
       .findings = {"board.prm:6: error: WEBFILES WWW does not resolve: nothing in the current directory is named WWW "
                    "in any case: the list generator stops with \"can't open web directory : WWW\""}},
      {.what = "WEBFILES is a file",
       .settings = web,
       .setup = [](const TempDir& dir) { dir.make_file("www", "a file"); },
       .findings = {"board.prm:6: error: WEBFILES WWW is a regular file, not a directory: the list generator stops "
                    "with \"can't open web directory : WWW\""}},
      {.what = "WEBFILES is another user's link",
       .settings = web,
       .setup = [](const test_files::TempDir& dir) {
         // The target has to be a directory, so that the owner of the link is the only reason for
         // the refusal.
         dir.make_dir("othersite");
         others_link("othersite", "www")(dir);
       },
       .findings = {"board.prm:6: error: WEBFILES WWW cannot be opened: www is a symbolic link of another user (uid "
                    "65534), not followed: the list generator stops with \"can't open web directory : WWW\""},
       .needs_root = true},
      {.what = "WEBFILES not writable",
       .settings = web,
       .setup = with_www([](const TempDir& dir) { ASSERT_EQ(chmod((dir / "www").c_str(), 0555), 0); }),
       .findings = {"board.prm:6: error: WEBFILES WWW cannot be written: www is not writable: the list generator "
                    "stops with \"can't write web directory : WWW\""},
       .needs_permissions = true},
      {.what = "pages that are not regular files",
       .settings = web,
       .setup = with_www([](const TempDir& dir) {
         // These are the entries that the site would replace with its pages. They are reported in
         // the order in which the check lists the names: the index, the new files' page, then the
         // area's page; the line number, 6, is the same for each.
         dir.make_dir("www/index.html");
         dir.make_file("www/elsewhere.html", "");
         // The link leads to a regular file that exists, made on the line above, and is still
         // refused: a page's name has to be a regular file itself, not lead to one.
         ASSERT_EQ(symlink("elsewhere.html", (dir / "www/new.html").c_str()), 0);
         dir.make_dir("www/area-1.html");
         dir.make_dir("www/area-5.html");  // no area 5 has files: the site leaves it alone
       }),
       .findings = {"board.prm:6: error: WEBFILES WWW: index.html is a directory, which a page does not replace" + stops,
                    "board.prm:6: error: WEBFILES WWW: new.html is a symbolic link, which a page does not replace" +
                        stops,
                    "board.prm:6: error: WEBFILES WWW: area-1.html is a directory, which a page does not replace" +
                        stops}},
      {.what = "an area page also without an all-files list",
       .settings = with_line(web, 3, ""),
       .setup = with_www([](const TempDir& dir) { dir.make_dir("www/area-1.html"); }),
       .findings = {"board.prm:5: error: WEBFILES WWW: area-1.html is a directory, which a page does not replace" +
                    stops}},
  };
  // The site's further pages and its search page and indexes are pages too.
  const std::string two_files = kRows + ", (1, 'B.ZIP', 100, '2001-01-01', " + kRecently + ", 1, 'Another')";
  rows.push_back({.what = "further pages, the search page and an index that are not regular files",
                  .settings = appended(web, "WEBPAGEFILES 1"),
                  .rows = two_files,
                  .setup = with_www([](const TempDir& dir) {
                    // The first pages are left free here, so what is reported comes from the names
                    // that exist only because of the page count.
                    dir.make_dir("www/area-1-2.html");
                    dir.make_dir("www/new-2.html");
                    dir.make_dir("www/search.html");
                    dir.make_dir("www/search-area-1-2.js");
                    dir.make_dir("www/area-1-3.html");  // no third page: the site leaves it alone
                  }),
                  .findings = {"board.prm:6: error: WEBFILES WWW: search.html is a directory, which a page does not "
                               "replace" + stops,
                               "board.prm:6: error: WEBFILES WWW: new-2.html is a directory, which a page does not "
                               "replace" + stops,
                               "board.prm:6: error: WEBFILES WWW: area-1-2.html is a directory, which a page does not "
                               "replace" + stops,
                               "board.prm:6: error: WEBFILES WWW: search-area-1-2.js is a directory, which a page does "
                               "not replace" + stops}});
  // WEBLINK, WEBPAGEFILES and WEBTITLE: good ones give nothing; a template without {F}
  // or one cut by the line's length, a page size that is no number of at least 1, stop
  // the run (the first two only where there is a site).
  const std::string long_link = "WEBLINK https://bbs.example.org/" + std::string(40, 'x') + "/files/{A}/{P}/{F}";
  // "WEBTITLE The " takes 13 characters, so 66 of the 70 letters fit into a read of 79, and the
  // rest with " board" is read as another line. A title that is cut still serves as a title, so
  // this is a warning.
  const std::string long_title = "WEBTITLE The " + std::string(70, 'x') + " board";
  // In long_link, "WEBLINK " has 8 characters, the address up to its slash 24, the filler 40 and
  // "/files/" 7, together 79. The read ends just before "{A}/{P}/{F}", so the row expects two
  // findings: the cut itself, and a template without {F} as its result. The template is quoted as
  // written, while a bad WEBPAGEFILES value appears in upper case.
  const std::vector<Row> link_rows = {
      {.what = "good web keywords",
       .settings = appended(appended(appended(web, "WEBLINK https://bbs.example.org/files/{A}/{P}/{F}"),
                                     "WEBPAGEFILES 500"),
                            "WEBTITLE The Example Board"),
       .setup = with_www(nullptr)},
      {.what = "WEBLINK without {F}",
       .settings = appended(web, "WEBLINK https://bbs.example.org/files/{A}/"),
       .setup = with_www(nullptr),
       .findings = {"board.prm:7: error: WEBLINK \"https://bbs.example.org/files/{A}/\" has no {F}, the file's name, "
                    "so it makes no file's address: the list generator stops with \"no {F} in WEBLINK : "
                    "https://bbs.example.org/files/{A}/\""}},
      {.what = "WEBLINK without {F} and without a site", .settings = appended(kSettings, "WEBLINK /{A}/")},
      {.what = "WEBLINK cut by the line's length",
       .settings = appended(web, long_link),
       .setup = with_www(nullptr),
       .findings = {"board.prm:7: error: line longer than the 79 characters a read takes: the WEBLINK template is cut "
                    "there, to \"https://bbs.example.org/" + std::string(40, 'x') + "/files/\", and the download links "
                    "lack the rest; the rest is read as a line of its own" + kUnknown,
                    "board.prm:7: error: WEBLINK \"https://bbs.example.org/" + std::string(40, 'x') +
                        "/files/\" has no {F}, the file's name, so it makes no file's address: the list generator stops "
                        "with \"no {F} in WEBLINK : https://bbs.example.org/" + std::string(40, 'x') + "/files/\""}},
      {.what = "WEBLINK alone",
       .settings = appended(web, "WEBLINK"),
       .setup = with_www(nullptr),
       .findings = {"board.prm:7: warning: WEBLINK without a template: the file names on the web pages are not "
                    "linked"}},
      {.what = "WEBTITLE cut by the line's length",
       .settings = appended(web, long_title),
       .setup = with_www(nullptr),
       .findings = {"board.prm:7: warning: line longer than the 79 characters a read takes: the WEBTITLE text is cut "
                    "there; the rest is read as a line of its own" + kUnknown}},
      {.what = "WEBPAGEFILES 0",
       .settings = appended(web, "WEBPAGEFILES 0"),
       .setup = with_www(nullptr),
       .findings = {"board.prm:7: error: WEBPAGEFILES 0 is not a number of at least 1: the list generator stops with "
                    "\"WEBPAGEFILES is not a number of at least 1 : 0\""}},
      {.what = "WEBPAGEFILES not a number",
       .settings = appended(web, "WEBPAGEFILES many"),
       .setup = with_www(nullptr),
       .findings = {"board.prm:7: error: WEBPAGEFILES MANY is not a number of at least 1: the list generator stops "
                    "with \"WEBPAGEFILES is not a number of at least 1 : MANY\""}},
      {.what = "WEBPAGEFILES 0 without a site", .settings = appended(kSettings, "WEBPAGEFILES 0")},
  };
  // `rows` is not const, unlike link_rows, because it is extended here and in the loops below.
  rows.insert(rows.end(), link_rows.begin(), link_rows.end());
  // The code pages that the web pages know pass; every other value stops the run, but
  // only where there is a site at all.
  for (const char* known : {"437", "850", "866", "1252", "UTF-8", "utf8"}) {
    // The last two values show that the name of UTF-8 is taken in small letters and without its
    // hyphen.
    rows.push_back({.what = known, .settings = appended(web, std::string("WEBCODEPAGE ") + known),
                    .setup = with_www(nullptr)});
  }
  for (const char* refused : {"65001", "UTF-8X", "1251", "-1", "CP437"}) {
    // Several of these lie close to a value that passes: "UTF-8X" has one character too many, and
    // "CP437" a prefix before a known number. The value appears twice in the finding, once in the
    // check's words and once in the generator's message.
    rows.push_back({.what = refused,
                    .settings = appended(web, std::string("WEBCODEPAGE ") + refused),
                    .setup = with_www(nullptr),
                    .findings = {std::string("board.prm:7: error: WEBCODEPAGE ") + refused +
                                 " names no code page of the web pages (437, 850, 866, 1252 or UTF-8): the list "
                                 "generator stops with \"unknown code page in WEBCODEPAGE : " + refused + "\""}});
    // No `findings` are given: without WEBFILES the same value must pass without a word.
    rows.push_back({.what = std::string(refused) + " without a site",
                    .settings = appended(kSettings, std::string("WEBCODEPAGE ") + refused)});
  }
  run_rows(rows);
}

// Mistakes in the area file. The findings call it AREAS, the name from FILESCONFIG in upper case.
// A block that lacks a keyword takes the value left by an earlier block, so several rows put two
// blocks one after the other and remove a line from the second.
TEST(CheckBoard, AreaFile) {
  const std::string hidden_block = "AREABEGIN\nNAME Sysop\nNUMBER 4\nDESC Sysop only\nFLAGS 512\nAREAEND\n";
  // Six characters longer than the 54 that the field holds; the row builds the expected text from
  // it with substr(0, 54).
  const std::string long_desc(60, 'd');
  // Where NUMBER is inherited, the second block lists area 1 once more: one file of 100 bytes
  // becomes 2 files in 2 areas with 200 bytes. "0x200" would be 512, but the reading stops at the
  // x and gives 0, so the area stays listed. In nested calls the inner one removes a line below
  // the one that the outer one replaces, which leaves the outer number valid.
  run_rows({
      {.what = "no listed area",
       .areas = with_line(kAreas, 5, "FLAGS 512"),
       .findings = {"AREAS: error: no listed area (every block has FLAGS bit 512): the lists hold no files",
                    "AREAS:1: note: area 1 UTILS is not listed (FLAGS bit 512): its 1 file stays out of the lists"},
       .summary = {"all-files list ALL.TXT: 0 files in 0 areas, 0 bytes",
                   "new-files list NEW.TXT: 0 files in 0 areas, 0 bytes, NEWDAYS 14"}},
      {.what = "indented with a tab",
       .areas = with_line(kAreas, 3, "\tNUMBER 1"),
       .findings = {"AREAS: warning: area 1 of the file base holds 1 file but has no block here: it is never listed",
                    "AREAS:1: error: block without NUMBER takes the number 0 that no line set: it lists the files of "
                    "area 0",
                    "AREAS:3: error: a tab before NUMBER hides the keyword: the line is ignored"}},
      {.what = "byte-order mark",
       .areas = "\xEF\xBB\xBF" + kAreas,
       .findings = {"AREAS:1: error: a UTF-8 byte-order mark before AREABEGIN hides the keyword: the line is ignored",
                    "AREAS:6: error: AREAEND without AREABEGIN: the list generator stops (\"Error in "
                    "Area-Config-File.\")"},
       .summary = kNoList},
      {.what = "FLAGS inherited from a hidden block",
       .areas = hidden_block + with_line(kAreas, 5, ""),
       .findings = {"AREAS: error: no listed area (every block has FLAGS bit 512): the lists hold no files",
                    "AREAS:7: error: block without FLAGS takes FLAGS with bit 512 (not listed) from line 5: the area "
                    "is not listed"}},
      {.what = "NUMBER inherited",
       .areas = kAreas + with_line(with_line(kAreas, 3, ""), 2, "NAME More"),
       .findings = {"AREAS:7: error: block without NUMBER takes the number 1 from line 3: it lists the files of area 1",
                    "AREAS:7: error: NUMBER 1 again (first in the block of line 1): the area's files are listed twice"},
       .summary = {"all-files list ALL.TXT: 2 files in 2 areas, 200 bytes",
                   "new-files list NEW.TXT: 2 files in 2 areas, 200 bytes, NEWDAYS 14"}},
      {.what = "DESC inherited",
       .areas = kAreas + with_line(with_line(kAreas, 4, ""), 3, "NUMBER 2"),
       .findings = {"AREAS:7: warning: block without DESC takes the description \"Utilities\" from line 4"}},
      {.what = "two blocks with one NUMBER, one of them hidden",
       .areas = kAreas + with_line(hidden_block, 3, "NUMBER 1"),
       .findings = {"AREAS:7: warning: NUMBER 1 again (first in the block of line 1)"}},
      {.what = "NAME of several words",
       .areas = with_line(kAreas, 2, "NAME Games and more"),
       .findings = {"AREAS:2: warning: NAME takes one word: the name is GAMES (\"and more\" is dropped)"}},
      {.what = "DESC longer than its field",
       .areas = with_line(kAreas, 4, "DESC " + long_desc),
       .findings = {"AREAS:4: warning: DESC longer than 54 characters is cut to \"" + long_desc.substr(0, 54) + "\""}},
      {.what = "Ctrl-Z before the last block",
       .areas = kAreas + "\x1A" + with_line(kAreas, 3, "NUMBER 2"),
       .findings = {"AREAS:7: warning: a Ctrl-Z (byte 26) ends the file here: the list generator reads nothing "
                    "after it"}},
      {.what = "NAME longer than its field",
       .areas = with_line(kAreas, 2, "NAME " + std::string(260, 'n')),
       .findings = {"AREAS:2: warning: NAME longer than 255 characters is cut"}},
      {.what = "FLAGS in hexadecimal",
       .areas = with_line(kAreas, 5, "FLAGS 0x200"),
       .findings = {"AREAS:5: warning: FLAGS 0X200 is read as 0 (decimal digits only): the area is listed"}},
      {.what = "AREABEGIN twice",
       .areas = with_line(kAreas, 6, "AREABEGIN"),
       .findings = {"AREAS:6: error: AREABEGIN inside the block of line 1, which has no AREAEND: the list generator "
                    "stops (\"Error in Area-Config-File.\")"},
       .summary = kNoList},
      {.what = "stray AREAEND",
       .areas = kAreas + "AREAEND\n",
       .findings = {"AREAS:7: error: AREAEND without AREABEGIN: the list generator stops (\"Error in "
                    "Area-Config-File.\")"},
       .summary = kNoList},
      {.what = "missing AREAEND",
       .areas = with_line(kAreas, 6, ""),
       .findings = {"AREAS: error: no complete area block (AREABEGIN ... AREAEND): the lists hold no files",
                    "AREAS: warning: area 1 of the file base holds 1 file but has no block here: it is never listed",
                    "AREAS:1: error: block without AREAEND: the list generator drops it"}},
      {.what = "misspelt keyword",
       .areas = with_line(kAreas, 5, "FLAG 512"),
       .findings = {"AREAS:1: warning: block without FLAGS takes listed FLAGS that no line set",
                    "AREAS:5: error: unknown keyword FLAG (did you mean FLAGS?): the line is ignored"}},
  });
}

// States of the database and of the files in it. A base that cannot be opened is an error at the
// FILESBASE line; an absent index, or trouble with the tables that only the maintenance program
// uses, leaves the lists as they are, so those rows expect the sound summary beside a warning or
// notes.
TEST(CheckBoard, FileBase) {
  // A second, listed block for area 5, of which the rows hold no file. That is no mistake: it
  // gives no finding and only adds "no files in area 5 UPLOADS" to the all-files line.
  const std::string two = "AREABEGIN\nNAME Uploads\nNUMBER 5\nDESC New uploads\nFLAGS 0\nAREAEND\n";
  // Later than kNow, so the file counts as uploaded in the future and yet passes the new-files
  // cut-off.
  const std::string future = std::to_string(kNow + 1000);
  // In the last row the hidden file counts nowhere. The three others have sizes 100, 5 and -5, and
  // the one below 0 counts as 0, hence 105 bytes. The file NEG was uploaded in second 1 of 1970,
  // so the new-files list has only two files, with the same 105 bytes. The long name, the long
  // description, the impossible 30 February and the future upload all belong to one row and still
  // give a warning each.
  run_rows({
      {.what = "no database",
       .rows = std::nullopt,
       .findings = {"board.prm:1: error: there is no file base: base/filebase.db is missing ('filebase init' makes "
                    "one): the list generator stops with \"can't open file base\""},
       .summary = kNoList},
      {.what = "not a base",
       .rows = std::nullopt,
       .setup = [](const TempDir& dir) { dir.make_file("base/filebase.db", "plain text"); },
       .findings = {"board.prm:1: error: base/filebase.db is not a file base (file is not a database): the list "
                    "generator stops with \"can't open file base\""},
       .summary = kNoList},
      {.what = "foreign schema",
       .rows = std::nullopt,
       .setup = [](const TempDir& dir) {
         // Only `listable` is left out of the columns, so the finding has to name that one and no
         // other.
         execute(dir / "base/filebase.db", "CREATE TABLE files (id INTEGER PRIMARY KEY, area, name, size, "
                                               "file_date, uploaded, uploader, downloads, description);");
       },
       .findings = {"board.prm:1: error: base/filebase.db is not a file base of this board: its table files has no "
                    "listable: the list generator stops with \"can't open file base\""},
       .summary = kNoList},
      {.what = "hot journal",
       .setup = [](const TempDir& dir) {
         // The database beside it is the sound one that run_rows made. The journal alone is what
         // makes the check refuse to read it.
         dir.make_file("base/filebase.db-journal",
                       std::string("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + std::string(504, '\0'));
       },
       .findings = {"board.prm:1: error: the file base has a hot journal (base/filebase.db-journal), left by a writer "
                    "that did not finish: it cannot be read until it is rolled back, which any filebase command that "
                    "writes does: the list generator stops with \"can't open file base\""},
       .summary = kNoList},
      {.what = "no index",
       .setup = [](const TempDir& dir) { execute(dir / "base/filebase.db", "DROP INDEX files_area_id;"); },
       .findings = {"board.prm:1: warning: the file base has no index on (area, id): each area's listing reads the "
                    "whole table; any filebase command that writes puts it back"},
       .summary = kSoundSummary},
      {.what = "a base of another program, without the maintenance program's own tables",
       .setup = [](const TempDir& dir) {
         // Drops the two tables that run_rows has added to the schema, which leaves `files` as it
         // was; the lists are expected unchanged.
         execute(dir / "base/filebase.db", "DROP TABLE file_origins; DROP TABLE import_warnings;");
       },
       .findings = {"board.prm:1: note: the file base has no table file_origins, filebase's record of its imports "
                    "(what each file's sources said, what 'filebase set' changed, each file's directory): the lists "
                    "do not need it; the next filebase command that writes makes it, and the first import after "
                    "that keeps each description and date that differs from its source as set",
                    "board.prm:1: note: the file base has no table import_warnings, filebase's memory of its "
                    "imports' warnings: the next filebase command that writes makes it; until then 'import --quiet' "
                    "tells every warning again"},
       .summary = kSoundSummary},
      {.what = "the program's own tables damaged",
       .setup = [](const TempDir& dir) {
         // Two kinds of damage. The new file_origins has its primary key but lacks seven columns,
         // which the finding names one by one. import_warnings has the right name but is a view,
         // so the finding gives that as the reason and lists no columns.
         execute(dir / "base/filebase.db",
                 "DROP TABLE file_origins; DROP TABLE import_warnings;"
                 "CREATE TABLE file_origins (file_id INTEGER PRIMARY KEY, directory TEXT NOT NULL DEFAULT '');"
                 "CREATE VIEW import_warnings AS SELECT 1 AS area;");
       },
       .findings = {"board.prm:1: note: the file base's table file_origins, filebase's record of its imports (what "
                    "each file's sources said, what 'filebase set' changed, each file's directory), is damaged (no "
                    "column area, name, disk_size, disk_modified, description_seen, date_seen, kept): the lists do "
                    "not need it; the next filebase command that writes mends it, or makes it anew when it has no "
                    "primary key file_id",
                    "board.prm:1: note: the file base's table import_warnings, filebase's memory of its imports' "
                    "warnings, is damaged (it is a view): the next filebase command that writes makes it anew; "
                    "until then 'import --quiet' tells every warning again"},
       .summary = kSoundSummary},
      {.what = "rows of the program's own table whose files are gone",
       .setup = [](const TempDir& dir) {
         // The first row belongs to the board's one file, A.ZIP in area 1. The second names a file
         // that does not exist, and the third has the name A.ZIP but another area and another id.
         // That leaves two rows without a file.
         execute(dir / "base/filebase.db",
                 "INSERT INTO file_origins (file_id, area, name) VALUES (1, 1, 'A.ZIP'), (1000, 1, 'GONE.ZIP'),"
                 " (1001, 2, 'A.ZIP');");
       },
       .findings = {"board.prm:1: note: 2 rows of file_origins belong to no file (another program removed or "
                    "renamed their files): the imports pass over them, and the next 'filebase prune' removes them"},
       .summary = kSoundSummary},
      {.what = "files in an area without a block",
       .rows = kRows + ", (9, 'B.ZIP', 1, '2001-01-01', 1, 1, ''), (9, 'C.ZIP', 1, '2001-01-01', 1, 0, '')",
       .findings = {"AREAS: warning: area 9 of the file base holds 2 files but has no block here: they are never "
                    "listed"}},
      {.what = "listed area without files",
       .areas = kAreas + two,
       .findings = {},
       .summary = {"all-files list ALL.TXT: 1 file in 1 area, 100 bytes; no files in area 5 UPLOADS",
                   kSoundSummary[1]}},
      {.what = "what the lists make of the files of an area",
       .rows = kRows + ", (1, 'HIDDEN.ZIP', 7, '2001-01-01', 1, 0, ''), (1, '" + std::string(36, 'N') +
               "', 5, '2001-02-30', " + future + ", 1, '" + std::string(4096, 'd') + "'), (1, 'NEG', -5, "
               "'2001-01-01', 1, 1, '')",
       .findings = {"AREAS:1: note: area 1 UTILS: 1 hidden file (listable 0) stays out of the lists",
                    "AREAS:1: warning: area 1 UTILS: 1 file name is longer than the list's 35 characters and is cut",
                    "AREAS:1: warning: area 1 UTILS: 1 description is longer than the list's 4,095 bytes and is cut",
                    "AREAS:1: warning: area 1 UTILS: 1 file has a size below 0, which shows and counts as 0",
                    "AREAS:1: warning: area 1 UTILS: 1 file date is not a calendar date and shows as 00/00/1980",
                    "AREAS:1: warning: area 1 UTILS: 1 file is uploaded in the future: it stays in the new-files "
                    "list until then"},
       .summary = {"all-files list ALL.TXT: 3 files in 1 area, 105 bytes",
                   "new-files list NEW.TXT: 2 files in 1 area, 105 bytes, NEWDAYS 14"}},
  });
}

// A writer that holds the base: the check waits for it once, for its wait in all, the
// survey of the base and the summary's reading together. What the busy waits asked to
// sleep shows how long it waited (and costs no time here).
TEST(CheckBoard, WaitsOnceForAWriterThatHoldsTheBase) {
  using std::chrono::milliseconds;
  // The finding when the survey itself never gets to read the base; the words in brackets are
  // SQLite's message.
  const std::string locked = "board.prm:1: error: base/filebase.db cannot be read (database is locked): the list "
                             "generator stops with \"can't open file base\"";
  // The finding when the survey went well but the summary could not open the base afterwards.
  // Result 5 is SQLITE_BUSY.
  const std::string unopened = "board.prm:1: error: the file base cannot be opened (SQLite result 5): the list "
                               "generator stops with \"can't open file base\"";
  struct Case {
    const char* what;
    bool held_at_first;
    // Without a value the writer keeps its lock to the end.
    std::optional<milliseconds> let_go_after;  // of waiting
    // The writer takes the lock just before the base is opened for the second time, when the
    // survey is done.
    bool held_for_the_summary;
    std::string finding;
  };
  // In the first case the survey uses up the whole wait and the summary is not tried. In the
  // second the survey does not wait at all and the summary waits for the full time. In the third
  // the two share it: 500 ms go to the survey and the remaining 1500 to the summary.
  const Case cases[] = {
      {"held throughout", true, std::nullopt, false, locked},
      {"taken after the survey", false, std::nullopt, true, unopened},
      {"let go during the survey, taken again after it", true, milliseconds(500), true, unopened},
  };
  const std::filesystem::path previous = std::filesystem::current_path();
  for (const Case& c : cases) {
    // The comparisons below carry no text of their own, so the trace tells which case failed.
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    dir.make_file("board.prm", kSettings);
    dir.make_file("areas", kAreas);
    dir.make_dir("base");
    // The base is complete before the writer connects, so the lock is the only thing that can keep
    // the check from reading it.
    execute(dir / "base/filebase.db",
            std::string(kFileBaseSchema) + kOwnTablesSchema +
                "INSERT INTO files (area, name, size, file_date, uploaded, listable, description) VALUES " + kRows +
                ";");
    sqlite3* raw = nullptr;  // the writer, opened before the sleeps are counted: it sleeps for real
    ASSERT_EQ(sqlite3_open((dir / "base/filebase.db").c_str(), &raw), SQLITE_OK);
    // Declared after `dir` and before `sleeps`, so the connection is still open when the hooks use
    // it and is closed before the directory object ends.
    const SqliteDatabase writer(raw);
    // An exclusive transaction keeps other connections from reading as well as from writing; a
    // plain BEGIN would take no lock yet. The hooks below may call this while check_board is
    // running.
    const auto hold = [&] { EXPECT_EQ(sqlite3_exec(raw, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK); };
    if (c.held_at_first) hold();
    {
      // This block ends the counting of sleeps, and with it the hooks, before the directory is put
      // back and the next case begins.
      CountedSleeps sleeps;
      bool let_go = false;
      sleeps.after_sleep = [&](std::chrono::microseconds slept) {
        // `let_go` allows a single COMMIT. In the third case the writer takes the lock a second
        // time, and a further COMMIT during the summary's wait would release it, so the base would
        // open and the expected error would not come.
        if (!c.let_go_after || let_go || slept < *c.let_go_after) return;
        EXPECT_EQ(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        let_go = true;
      };
      sleeps.before_open = [&](int opened_before) {
        // One earlier opening means that the survey has had its turn and the summary is about to
        // open the base, so the lock falls exactly between the two.
        if (opened_before == 1 && c.held_for_the_summary) hold();
      };
      // A wait of 2000 ms in place of the default, longer than the 500 ms after which the third
      // case lets go.
      const BoardCheck check = check_board("board.prm", kNow, milliseconds(2000));
      std::vector<std::string> findings;
      for (const Finding& f : check.findings) findings.push_back(format_finding(f));
      // Exactly one finding: a base that the survey could not read is not reported again by the
      // summary.
      EXPECT_EQ(findings, std::vector<std::string>{c.finding});
      EXPECT_EQ(check.summary, kNoList);
      // The total is the same in all three cases. If the summary began with a full wait again, the
      // third case would come to 2500 ms.
      EXPECT_EQ(std::chrono::duration_cast<milliseconds>(sleeps.slept()), milliseconds(2000));
    }
    ASSERT_EQ(chdir(previous.c_str()), 0);
  }
}

TEST(CheckBoard, AMissingSettingsFile) {
  TempDir dir;
  // The path includes the directory, so this test does not change the current one, and the finding
  // begins with that whole path.
  const BoardCheck check = check_board(dir / "none.prm", kNow);
  // ASSERT, because the next line reads element 0 and must not run on an empty list.
  ASSERT_EQ(check.findings.size(), 1u);
  // No number stands between the file's name and "error": the finding concerns the file as a
  // whole. The reason, "there is no such file", comes from the second attempt to open it.
  EXPECT_EQ(format_finding(check.findings[0]), (dir / "none.prm") + ": error: cannot be read: there is no such file: "
                                                                      "the list generator stops with \"can't open config-file\"");
  EXPECT_EQ(check.summary, kNoList);
}

}  // namespace
