// The built `filebase` run end to end on fixture directories and on the real file area
// of tests/realdata: exit statuses, messages, and the rows of the database.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "filebase/schema.h"
#include "maintenance/storage/file_origins.h"
#include "maintenance/archives/archive_reader.h"
#include "maintenance/archives/reader_process.h"
#include "maintenance/common/local_date.h"
#include "maintenance/descriptions/descript_ion_parser.h"
#include "maintenance/descriptions/files_bbs_parser.h"
#include "maintenance/descriptions/written_date.h"
#include "maintenance/testing/archive_writer.h"
#include "maintenance/testing/test_support.h"

namespace {

// 2001-02-03 04:05:06 UTC.
constexpr std::int64_t kSomeTime = 981173106;
// Environment for runs whose dates or times are compared with fixed text: kSomeTime falls on
// 2001-02-03 in UTC, but on the day before in a zone five or more hours west.
const std::map<std::string, std::string> kUtc = {{"TZ", "UTC"}};

// Counts line ends, not lines: text after the last '\n' does not count, so a count of 1 for an
// error message also says that the message ends its line.
std::size_t line_count(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Compares names with their case and returns the first match, so where two areas hold the same
// name the earlier row wins. The pointer leads into `rows` and is valid only as long as that
// vector is; null means there is no such row.
const FileRow* row_named(const std::vector<FileRow>& rows, const std::string& name) {
  for (const FileRow& row : rows) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// gtest makes a new fixture object for each test, so each one works in a temporary directory of
// its own. Nothing exists in it at first: a test that needs a base calls init(), and the tests of
// missing or foreign bases leave that call out on purpose.
class FilebaseTest : public ::testing::Test {
 protected:
  std::string base() const { return dir_ / "base"; }
  std::string database() const { return dir_ / "base/filebase.db"; }
  std::string path(const std::string& name) const { return dir_ / name; }

  // An ASSERT macro returns from the function it stands in, which is why this helper must return
  // void.
  void init() { ASSERT_EQ(run_filebase({"init", base()}).status, 0); }

  /// A directory `name` with these files, all dated kSomeTime.
  std::string make_area(const std::string& name, const std::map<std::string, std::string>& files) {
    // The time is set after the content, since writing a file renews its modification time. A list
    // that a test adds later with write_bytes keeps the time of the run, which does not matter as
    // long as the list is not itself a file of the area.
    const std::string area = dir_ / name;
    std::filesystem::create_directories(area);
    for (const auto& [file, content] : files) {
      write_bytes(area + "/" + file, content);
      set_modified(area + "/" + file, kSomeTime);
    }
    return area;
  }

  /// A copy of the real file area, times kept.
  std::string real_area(const std::string& name, bool with_files_bbs) {
    // The third argument of copy_directory names the files to leave out. Without FILES.BBS the
    // same archives have to be described and dated from their own content, which is how the tests
    // compare the two sources.
    const std::string area = dir_ / name;
    copy_directory(realdata_path("area-bfds"), area, with_files_bbs ? std::vector<std::string>{}
                                                                     : std::vector<std::string>{"FILES.BBS"});
    return area;
  }

  TempDir dir_;
};

// --- Usage ---------------------------------------------------------------------------

TEST_F(FilebaseTest, HelpAndUsageErrors) {
  // Help counts as success and goes to standard output. In the general help a command is looked
  // for with two blanks before it and one behind, so that its name inside a sentence does not pass
  // for its entry.
  const ProgramRun help = run_filebase({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* command : {"init", "import", "add", "list", "set", "move", "remove", "prune", "export"}) {
    EXPECT_NE(help.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    const ProgramRun command_help = run_filebase({command, "--help"});
    EXPECT_EQ(command_help.status, 0) << command;
    // rfind with position 0 tries only the start of the text, so this is a test for a prefix and
    // does not search the whole help.
    EXPECT_EQ(command_help.out.rfind(std::string("Usage: filebase ") + command, 0), 0u) << command_help.out;
    EXPECT_NE(command_help.out.find("--wait"), std::string::npos) << command;
  }

  struct Usage {
    std::vector<std::string> arguments;
    std::string says;
  };
  // Each case breaks one rule of the command line. The lengths lie above the limits the messages
  // name: 60 bytes of uploader against 59, and 5000 bytes of description against 4095. 99999999999
  // consists of digits only and is still refused as an area number, so its range is checked as
  // well as its form.
  const std::vector<Usage> usages = {
      {{}, "no command"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"import", base(), "1"}, "missing arguments"},
      {{"list", base(), "1", "2"}, "too many arguments"},
      {{"import", base(), "one", path("x")}, "AREA must be an area number, not 'one'"},
      {{"import", base(), "99999999999", path("x")}, "AREA"},
      {{"import", base(), "1", path("x"), "--bogus"}, "unknown option '--bogus'"},
      {{"import", base(), "1", path("x"), "--uploader"}, "needs a value"},
      {{"import", base(), "1", path("x"), "--uploaded", "yesterday"}, "--uploaded"},
      {{"import", base(), "1", path("x"), "--date", "yesterday"}, "--date takes 'file', 'list', 'archive' or 'auto'"},
      {{"add", base(), "1", path("x"), "--exclude", "*.TXT"}, "unknown option '--exclude'"},
      {{"import", base(), "1", path("x"), "--uploader", std::string(60, 'u')}, "59 bytes"},
      {{"import", base(), "1", path("x"), "--wait", "soon"}, "--wait"},
      {{"set", base(), "1", "A.ZIP"}, "nothing to change"},
      {{"set", base(), "1", "A.ZIP", "--hidden", "--listable"}, "exclude each other"},
      {{"set", base(), "1", "A.ZIP", "--downloads", "-3"}, "--downloads"},
      {{"add", base(), "1", path("x"), "--desc", std::string(5000, 'd')}, "4095"},
  };
  for (const Usage& usage : usages) {
    const ProgramRun run = run_filebase(usage.arguments);
    // Status 2 is kept for a wrong command line; a command that was understood but failed ends
    // with 1. Neither the base nor path("x") exists here, so a 2 also shows that the arguments are
    // judged before the disk is looked at.
    EXPECT_EQ(run.status, 2) << usage.says;
    EXPECT_EQ(line_count(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find(usage.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(base()));
}

// --- init ------------------------------------------------------------------------------

TEST_F(FilebaseTest, InitCreatesTheBaseInExactlyTheSharedFormat) {
  // None of the three directories exists yet, so init has to make the whole path and not just the
  // last part of it.
  const ProgramRun first = run_filebase({"init", dir_ / "new/deeper/base"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_NE(first.out.find("created"), std::string::npos);
  const std::string made = dir_ / "new/deeper/base/filebase.db";

  // The same statements on a database of our own give the same schema: the shared
  // format, and beside it the maintenance program's own tables.
  execute_sql(path("reference.db"), std::string(kFileBaseSchema) + kOwnTablesSchema);
  // Gives every object of a database as one line of type, name and SQL text. Sorting by name makes
  // the result independent of the order in which the objects were created, so two databases
  // compare equal exactly when their definitions agree to the letter.
  const auto schema = [](const std::string& db) {
    sqlite3* handle = nullptr;
    sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(handle, "SELECT type, name, sql FROM sqlite_master ORDER BY name", -1, &s, nullptr);
    std::string text;
    while (sqlite3_step(s) == SQLITE_ROW) {
      for (int c = 0; c < 3; ++c) text += std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, c))) + "|";
      text += "\n";
    }
    sqlite3_finalize(s);
    sqlite3_close(handle);
    return text;
  };
  EXPECT_EQ(schema(made), schema(path("reference.db")));
  // Guards the comparison above against passing on two empty texts, which is what a database that
  // could not be opened would give.
  EXPECT_NE(schema(made).find("files_area_id"), std::string::npos);

  // The whole file is compared byte by byte, so the second init may not write at all, not even
  // something that leaves the schema the same.
  const std::string before = read_bytes(made);
  const ProgramRun again = run_filebase({"init", dir_ / "new/deeper/base"});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("left as it is"), std::string::npos);
  EXPECT_EQ(read_bytes(made), before);
}

TEST_F(FilebaseTest, InitLeavesAForeignFileAlone) {
  std::filesystem::create_directories(base());
  write_bytes(database(), "this is not a database, and must stay as it is");
  const ProgramRun run = run_filebase({"init", base()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(line_count(run.err), 1u);
  EXPECT_NE(run.err.find("filebase.db"), std::string::npos) << run.err;
  EXPECT_EQ(read_bytes(database()), "this is not a database, and must stay as it is");

  // Here the path meant for the base directory is itself a plain file, so no database can be put
  // below it. That is a failure of the run, status 1, and not a wrong command line.
  write_bytes(path("plain"), "a file");
  EXPECT_EQ(run_filebase({"init", path("plain")}).status, 1);
}

TEST_F(FilebaseTest, CommandsRefuseADirectoryWithoutABase) {
  // The area and its file do exist, so the missing base is the one thing that can make these
  // commands fail. The base directory exists for all but the last command, where not even the
  // directory is there.
  const std::string area = make_area("area", {{"A.TXT", "a"}});
  std::filesystem::create_directories(base());
  const std::vector<std::vector<std::string>> commands = {
      {"import", base(), "1", area},           {"add", base(), "1", area + "/A.TXT"},
      {"list", base()},                        {"set", base(), "1", "A.TXT", "--downloads", "1"},
      {"remove", base(), "1", "A.TXT"},        {"export", base(), "1"},
      {"move", base(), "1", "A.TXT", "2"},     {"prune", base(), "1", area},
      {"list", dir_ / "no/such/directory"},
  };
  for (const auto& arguments : commands) {
    const ProgramRun run = run_filebase(arguments);
    EXPECT_EQ(run.status, 1) << arguments[0];
    EXPECT_EQ(line_count(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find("no file base"), std::string::npos) << run.err;
  }
  // SQLite creates a missing database when it is opened with the create flag. The commands must
  // not leave an empty filebase.db behind, as the next one would then find a database where there
  // was none; only init makes a base.
  EXPECT_FALSE(std::filesystem::exists(database()));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "no"));

  write_bytes(database(), "garbage that is no SQLite database at all, long enough to be read as a header......");
  const ProgramRun foreign = run_filebase({"list", base()});
  EXPECT_EQ(foreign.status, 1);
  EXPECT_NE(foreign.err.find("not a file base"), std::string::npos) << foreign.err;

  std::filesystem::remove(database());
  // A valid SQLite database, but without the table the commands work on. It opens without an
  // error, so this has to be caught by looking for the table, and gets a message different from
  // that of a file that is no database.
  execute_sql(database(), "CREATE TABLE other (x)");
  const ProgramRun no_table = run_filebase({"import", base(), "1", area});
  EXPECT_EQ(no_table.status, 1);
  EXPECT_NE(no_table.err.find("no table 'files'"), std::string::npos) << no_table.err;
}

// --- import ----------------------------------------------------------------------------

TEST_F(FilebaseTest, ImportsTheRealAreaWithItsFilesBbs) {
  init();
  const std::string area = real_area("area", true);
  const ProgramRun run = run_filebase({"import", base(), "7", area});
  ASSERT_EQ(run.status, 0) << run.err;
  // FILES.BBS lies in the directory too, but it is counted neither as added nor as skipped: the 40
  // are the files it describes.
  EXPECT_EQ(run.out, "area 7: 40 added, 0 updated, 0 replaced, 0 unchanged, 0 skipped\n");
  EXPECT_TRUE(run.err.empty()) << run.err;

  // The expected rows come from the same parser, called here directly. This checks the way from
  // parsed entries to stored rows, their order included; the literal descriptions further down
  // keep a mistake shared by both sides from passing unseen.
  const auto expected = parse_files_bbs(read_bytes(realdata_path("area-bfds/FILES.BBS")));
  ASSERT_EQ(expected.size(), 40u);
  const std::vector<FileRow> rows = read_rows(database());
  ASSERT_EQ(rows.size(), 40u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const FileRow& row = rows[i];
    EXPECT_EQ(row.name, expected[i].name) << "the order of FILES.BBS";
    EXPECT_EQ(row.description, expected[i].description) << row.name;
    EXPECT_FALSE(row.description.empty()) << row.name;
    struct stat info {};
    ASSERT_EQ(stat((area + "/" + row.name).c_str(), &info), 0);
    EXPECT_EQ(row.size, info.st_size);
    // No --uploaded is given, so the upload time is the modification time of the file. It is
    // compared with the copy in the area and not with a constant, as the real files have different
    // times.
    EXPECT_EQ(row.uploaded, info.st_mtim.tv_sec);
    EXPECT_EQ(row.area, 7);
    EXPECT_EQ(row.uploader, "Sysop");
    EXPECT_EQ(row.downloads, 0);
    EXPECT_EQ(row.listable, 1);
  }
  EXPECT_EQ(rows[0].description, "Full screen file pager, VGA and SVGA support");
  const FileRow* calcu = row_named(rows, "calcu.zip");
  ASSERT_NE(calcu, nullptr);
  EXPECT_EQ(calcu->description.substr(0, 87),
            "Would you believe a calculator batch file?\nMark Wilson from Zone 3 reinvents the wheel\n");

  // Imported again, every file is renewed in place.
  const ProgramRun again = run_filebase({"import", base(), "7", area});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "area 7: 0 added, 0 updated, 0 replaced, 40 unchanged, 0 skipped\n");
  // Whole rows are compared, so ids, upload times and download counts have to stay as well as the
  // texts, and no row may be written a second time under a new id.
  EXPECT_EQ(read_rows(database()), rows);
}

TEST_F(FilebaseTest, ImportsTheRealAreaFromTheArchivesFileIdDiz) {
  init();
  const std::string area = real_area("area", false);
  const ProgramRun run = run_filebase({"import", base(), "1", area});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "area 1: 40 added, 0 updated, 0 replaced, 0 unchanged, 0 skipped\n");
  EXPECT_EQ(run.err, "");

  // Every archive gives its FILE_ID.DIZ, tnport03.zip's stored "shrunk" too.
  const std::vector<FileRow> rows = read_rows(database());
  ASSERT_EQ(rows.size(), 40u);
  // The expected descriptions are read from the archives a second time, by an ArchiveReader in the
  // test process. Its reader_program is set to the built filebase, so both sides read through the
  // same program.
  ArchiveTools tools = ArchiveTools::from_path();
  tools.reader_program = filebase_binary();
  ArchiveReader archives(tools);
  for (const FileRow& row : rows) {
    const ArchiveContents diz = archives.read(area + "/" + row.name);
    ASSERT_EQ(diz.outcome, ArchiveContents::Outcome::found) << row.name << ": " << diz.reason;
    EXPECT_EQ(row.description, diz.description) << row.name;
    EXPECT_FALSE(row.description.empty()) << row.name;
  }
  // Without FILES.BBS the files stand in name order, ignoring case.
  EXPECT_EQ(rows[0].name, "browse2.zip");
  // The id follows the order of import, so ERROUT.ZIP is the ninth name. In byte order capitals
  // come before small letters, and ERROUT.ZIP would stand ahead of browse2.zip.
  EXPECT_EQ(row_named(rows, "ERROUT.ZIP")->id, 9);
}

TEST_F(FilebaseTest, DescriptionSourcesInTheirOrderOfPreference) {
  init();
  const std::string area = make_area("area", {
                                                 {"files.bbs", "a.zip        From FILES.BBS\r\n"
                                                               "GONE.ZIP     No such file\r\n"
                                                               "SUBDIR       A directory\r\n"
                                                               "Empty.Txt\r\n"
                                                               "files.bbs    The list itself\r\n"},
                                                 {"Descript.Ion", "A.ZIP From DESCRIPT.ION\r\n"
                                                                  "b.zip From DESCRIPT.ION too\r\n"
                                                                  "empty.txt Described here\r\n"},
                                                 {"d.txt", "no description anywhere"},
                                                 {"Empty.Txt", "e"},
                                                 {"FILE_ID.DIZ", "a loose one, not a file of the area"},
                                             });
  // a.zip has a text in all three sources, b.zip in two and c.zip only inside the archive, so each
  // step of the order FILES.BBS, DESCRIPT.ION, FILE_ID.DIZ decides one file. They are written
  // after make_area because they need real archive content.
  for (const char* name : {"a.zip", "b.zip", "c.zip"}) {
    write_archive(area + "/" + name, ArchiveKind::zip, {{"FILE_ID.DIZ", std::string("DIZ of ") + name}});
    set_modified(area + "/" + name, kSomeTime);
  }
  std::filesystem::create_directory(area + "/SUBDIR");

  const ProgramRun run = run_filebase({"import", base(), "1", area}, kUtc);
  ASSERT_EQ(run.status, 0) << run.err;
  // The five are a.zip, b.zip, c.zip, d.txt and Empty.Txt. The two skipped are entries of
  // FILES.BBS that lead to no regular file. The description files, files.bbs among them although
  // it lists itself, are neither added nor counted as skipped.
  EXPECT_EQ(run.out, "area 1: 5 added, 0 updated, 0 replaced, 0 unchanged, 2 skipped\n");
  EXPECT_EQ(line_count(run.err), 2u) << run.err;
  EXPECT_NE(run.err.find("GONE.ZIP: no such file, skipped"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("SUBDIR: not a regular file, skipped"), std::string::npos) << run.err;

  const std::vector<FileRow> rows = read_rows(database());
  std::map<std::string, std::string> described;
  for (const FileRow& row : rows) described[row.name] = row.description;
  const std::map<std::string, std::string> expected = {
      {"a.zip", "From FILES.BBS"},   {"b.zip", "From DESCRIPT.ION too"}, {"c.zip", "DIZ of c.zip"},
      {"d.txt", ""},                 {"Empty.Txt", "Described here"},
  };
  // Empty.Txt does stand in FILES.BBS, but without a text, and so takes the one from DESCRIPT.ION:
  // an empty description gives way to the next source. The lists write a.zip and Empty.Txt in
  // other cases than the disk, so names are matched without regard to case.
  EXPECT_EQ(described, expected);
  // FILES.BBS order first, then the rest by name.
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].name, "a.zip");
  // Empty.Txt comes second because its line in FILES.BBS gives it its place, although its
  // description comes from another source.
  EXPECT_EQ(rows[1].name, "Empty.Txt");
  EXPECT_EQ(rows[2].name, "b.zip");
  // Its FILES.BBS line holds no date: the date is its archive's (whose members the test
  // writer dates 2001-09-09); the upload time is the file's.
  EXPECT_EQ(rows[0].file_date, "2001-09-09");
  EXPECT_EQ(rows[0].uploaded, kSomeTime);
  EXPECT_EQ(row_named(rows, "d.txt")->file_date, "2001-02-03");
}

TEST_F(FilebaseTest, FileDateIsTheLocalDateOfTheModificationTime) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}});
  // In a POSIX TZ value a positive offset lies west of Greenwich, so local time is UTC less ten
  // hours. The zone moves the stored date, which is a text, but not the upload time, which is an
  // absolute number of seconds.
  ASSERT_EQ(run_filebase({"import", base(), "1", area}, {{"TZ", "XYZ+10"}}).status, 0);
  const std::vector<FileRow> rows = read_rows(database());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].file_date, "2001-02-02");  // 04:05 UTC is the evening before, ten hours west
  EXPECT_EQ(rows[0].uploaded, kSomeTime);
}

TEST_F(FilebaseTest, UploadedNowAndUploader) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}, {"B.TXT", "b"}});
  // The program takes the time itself, so the test can only bracket it: the clock is read before
  // and after the run, and the stored time must lie between the two, both ends included.
  const std::int64_t before = std::time(nullptr);
  const ProgramRun run =
      run_filebase({"import", base(), "1", area, "--uploaded", "now", "--uploader=Jane Doe", "--quiet"});
  const std::int64_t after = std::time(nullptr);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.empty());
  for (const FileRow& row : read_rows(database())) {
    EXPECT_GE(row.uploaded, before);
    EXPECT_LE(row.uploaded, after);
    EXPECT_EQ(row.uploader, "Jane Doe");
  }
}

TEST_F(FilebaseTest, AFileAlreadyInTheAreaIsUpdatedInPlace) {
  init();
  const std::string area = make_area("area", {{"KEEP.ZIP", "12345"}, {"OTHER.TXT", "o"}});
  write_bytes(area + "/FILES.BBS", "KEEP.ZIP first text\r\nOTHER.TXT other\r\n");
  ASSERT_EQ(run_filebase({"import", base(), "1", area}).status, 0);
  ASSERT_EQ(run_filebase({"import", base(), "2", area}).status, 0);  // the same names in another area
  // These are the values an operator sets by hand. The import further down must keep them even
  // though it takes the file as a new upload. The name is typed in small letters while the base
  // holds KEEP.ZIP.
  ASSERT_EQ(run_filebase({"set", base(), "1", "keep.zip", "--downloads", "42", "--hidden"}).status, 0);
  const std::vector<FileRow> before = read_rows(database());

  // The file changes on disk, also the case of its name; FILES.BBS no longer describes OTHER.TXT.
  std::filesystem::rename(area + "/KEEP.ZIP", area + "/keep.zip");
  // From 5 bytes to 10, and dated three days later, 2001-02-06. The renaming before it shows that
  // a change of case alone neither hides the old row nor makes a second one.
  write_bytes(area + "/keep.zip", "1234567890");
  set_modified(area + "/keep.zip", kSomeTime + 86400 * 3);
  write_bytes(area + "/FILES.BBS", "KEEP.ZIP second text\r\n");
  write_bytes(area + "/NEW.TXT", "n");
  // One file for each outcome: NEW.TXT is added, keep.zip is replaced, and OTHER.TXT, whose size
  // and time are the same, is updated because its uploader changes from Sysop to Other.
  const ProgramRun run = run_filebase({"import", base(), "1", area, "--uploader", "Other"}, kUtc);
  ASSERT_EQ(run.status, 0) << run.err;
  // KEEP.ZIP is bigger and newer: a new upload of that name.
  EXPECT_EQ(run.out, "area 1: 1 added, 1 updated, 1 replaced, 0 unchanged, 0 skipped\n");

  const std::vector<FileRow> after = read_rows(database());
  // NEW.TXT adds the one new row; a replaced file keeps its row and its id.
  ASSERT_EQ(after.size(), before.size() + 1);
  // Both areas held a KEEP.ZIP; area 1 was imported first, so its row is the one found. After the
  // second import the spelling keep.zip stands in area 1 alone, so looking for it is not
  // ambiguous.
  const FileRow& old_keep = *row_named(before, "KEEP.ZIP");
  const FileRow* keep = row_named(after, "keep.zip");
  ASSERT_NE(keep, nullptr);
  EXPECT_EQ(keep->id, old_keep.id);
  EXPECT_EQ(keep->uploaded, kSomeTime + 86400 * 3);
  EXPECT_EQ(keep->downloads, 42);
  EXPECT_EQ(keep->listable, 0);
  EXPECT_EQ(keep->size, 10);
  EXPECT_EQ(keep->file_date, "2001-02-06");
  EXPECT_EQ(keep->uploader, "Other");
  EXPECT_EQ(keep->description, "second text");
  // Found no description this time: the one it had stays.
  const FileRow* other = nullptr;
  // OTHER.TXT stands in both areas under the same spelling, so the name alone could give the row
  // of area 2, which this import must not touch.
  for (const FileRow& row : after) {
    if (row.area == 1 && row.name == "OTHER.TXT") other = &row;
  }
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->description, "other");
  EXPECT_EQ(other->uploaded, row_named(before, "OTHER.TXT")->uploaded);
  EXPECT_EQ(other->uploader, "Other");
  // Area 2 is untouched.
  for (const FileRow& row : before) {
    if (row.area != 2) continue;
    // Looked up by id, because the row must be the same one and not merely one with the same name.
    const auto same = std::find_if(after.begin(), after.end(), [&](const FileRow& r) { return r.id == row.id; });
    ASSERT_NE(same, after.end());
    EXPECT_EQ(*same, row);
  }
}

TEST_F(FilebaseTest, NamesThatCannotStandInAnArea) {
  init();
  // A line break in a name would split a line of the lists, so such a file is skipped with a
  // warning. The other files of the directory are imported all the same, and the status stays 0.
  const std::string one = make_area("one", {{"SAME.TXT", "1"}, {std::string("bad\nname"), "x"}});
  const std::string two = make_area("two", {{"same.txt", "2"}, {"fine.txt", "f"}});
  const ProgramRun run = run_filebase({"import", base(), "1", one, two});
  ASSERT_EQ(run.status, 0) << run.err;
  // Both directories go into one area and share its names. SAME.TXT comes first and stays, so
  // same.txt of the second directory is skipped; with the name that holds a line break this makes
  // two.
  EXPECT_EQ(run.out, "area 1: 2 added, 0 updated, 0 replaced, 0 unchanged, 2 skipped\n");
  EXPECT_NE(run.err.find("control characters"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("same name as another file of this import"), std::string::npos) << run.err;
  const std::vector<FileRow> rows = read_rows(database());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, "SAME.TXT");
  EXPECT_EQ(rows[1].name, "fine.txt");
}

// Needs a file system that tells capitals from small letters, or the two spellings of a name would
// be one file.
TEST_F(FilebaseTest, FilesWhoseNamesDifferOnlyInCase) {
  init();
  // Neither .zip is an archive: the one that is skipped must not be opened for its
  // FILE_ID.DIZ either, which would fail the import.
  const std::string area = make_area("area", {
                                                 {"tool.zip", "not an archive"},
                                                 {"TOOL.ZIP", "not an archive either"},
                                                 {"Readme.txt", "r"},
                                                 {"README.TXT", "R"},
                                                 {"FILES.BBS", "Tool.Zip [ 7] The tool\r\n"},
                                             });
  const ProgramRun run = run_filebase({"import", base(), "1", area});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "area 1: 2 added, 0 updated, 0 replaced, 0 unchanged, 2 skipped\n");
  EXPECT_EQ(line_count(run.err), 2u) << run.err;
  EXPECT_NE(run.err.find("/tool.zip: same name as another file of this import"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("/Readme.txt: same name as another file of this import"), std::string::npos) << run.err;
  // Of the names FILES.BBS describes, the first in byte order takes the entry.
  const std::vector<FileRow> rows = read_rows(database());
  ASSERT_EQ(rows.size(), 2u);
  // FILES.BBS spells the name Tool.Zip, which matches both files on disk and neither exactly. In
  // byte order 'T' (84) comes before 't' (116), so TOOL.ZIP takes the entry and with it the
  // counter [ 7]. README.TXT wins over Readme.txt the same way, by its second letter.
  EXPECT_EQ(rows[0].name, "TOOL.ZIP");
  EXPECT_EQ(rows[0].description, "The tool");
  EXPECT_EQ(rows[0].downloads, 7);
  EXPECT_EQ(rows[1].name, "README.TXT");
}

// --- the real description files ------------------------------------------------------

/// A directory with an empty file for each name, and `bytes` as FILES.BBS (or DESCRIPT.ION).
std::string described_directory(const std::string& path, const std::vector<std::string>& names,
                                const std::string& list_name, const std::string& bytes) {
  std::filesystem::create_directories(path);
  for (const std::string& name : names) {
    // The files are empty, so a description found after an import can have come from nowhere but
    // the list.
    write_bytes(path + "/" + name, "");
    set_modified(path + "/" + name, kSomeTime);
  }
  // The list is written last because `names` may hold its own name, as some real lists describe
  // themselves; the loop would otherwise leave an empty file where the list should be.
  write_bytes(path + "/" + list_name, bytes);
  return path;
}

/// Imports `area` into a fresh base, exports it, imports the export beside copies of the
/// same files into another fresh base, and gives both bases' rows. An export writes no
/// dates, so both imports date the files by the file system.
std::pair<std::vector<FileRow>, std::vector<FileRow>> round_trip(const TempDir& dir, const std::string& area,
                                                                 const std::string& tag,
                                                                 const std::vector<std::string>& export_options) {
  // The tag keeps apart the directories of several round trips made within one test, which share
  // its temporary directory.
  const std::string first = dir / ("first-" + tag);
  const std::string second = dir / ("second-" + tag);
  EXPECT_EQ(run_filebase({"init", first}).status, 0);
  EXPECT_EQ(run_filebase({"init", second}).status, 0);
  // With --date file the date comes from the modification time and not from the list, in both
  // imports. The area number is also the same in both, so that whole rows can be compared.
  const ProgramRun imported = run_filebase({"import", first, "3", area, "--date", "file"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  std::vector<std::string> arguments = {"export", first, "3"};
  arguments.insert(arguments.end(), export_options.begin(), export_options.end());
  const ProgramRun exported = run_filebase(arguments);
  EXPECT_EQ(exported.status, 0) << exported.err;

  const std::string copy = dir / ("copy-" + tag);
  // The old lists stay behind, so the second import can learn the descriptions from the exported
  // FILES.BBS alone. Equal rows also need the copies to keep their modification times, since the
  // file date and the upload time are both taken from there.
  copy_directory(area, copy, {"FILES.BBS", "files.bbs", "DESCRIPT.ION"});
  write_bytes(copy + "/FILES.BBS", exported.out);
  const ProgramRun reimported = run_filebase({"import", second, "3", copy, "--date", "file"});
  EXPECT_EQ(reimported.status, 0) << reimported.err;
  return {read_rows(first + "/filebase.db"), read_rows(second + "/filebase.db")};
}

TEST_F(FilebaseTest, TheFourConventionsOfOneCatalogueImportToTheSameFiles) {
  const std::vector<std::string> names = bfds_1998_names();
  ASSERT_EQ(names.size(), 389u);
  std::vector<std::vector<FileRow>> imported;
  // The four files describe the same 389 names in different layouts. Each is put into its area
  // under the name FILES.BBS, so the import has to tell the layouts apart by their content.
  for (const char* dialect : {"FILES.BBS", "FILES.MAX", "FILES.BB2", "FILES.BB3"}) {
    SCOPED_TRACE(dialect);
    const std::string name = dialect;
    const std::string area = described_directory(
        dir_ / ("area-" + name), names, "FILES.BBS", read_bytes(realdata_path("files-bbs/bfds-1998/" + name)));
    const std::string base_dir = dir_ / ("base-" + name);
    ASSERT_EQ(run_filebase({"init", base_dir}).status, 0);
    const ProgramRun run = run_filebase({"import", base_dir, "1", area});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "area 1: 389 added, 0 updated, 0 replaced, 0 unchanged, 0 skipped\n");
    EXPECT_TRUE(run.err.empty()) << run.err;
    imported.push_back(read_rows(base_dir + "/filebase.db"));
  }
  // The first import serves as the measure for the other three. Names and their order have to
  // agree exactly, descriptions only in their words, since the layouts need not break or space a
  // text alike.
  for (std::size_t d = 1; d < imported.size(); ++d) {
    ASSERT_EQ(imported[d].size(), 389u);
    for (std::size_t i = 0; i < 389; ++i) {
      EXPECT_EQ(imported[d][i].name, imported[0][i].name);
      EXPECT_EQ(words_of(imported[d][i].description), words_of(imported[0][i].description)) << imported[0][i].name;
    }
  }
  // This name contains a blank, so its line alone does not tell where the name ends. A row under
  // the full name shows that the import compared the line with the files beside it.
  EXPECT_NE(row_named(imported[0], "ADD2PATH BAT"), nullptr);
  // All the descriptions were just found to agree, so one layout stands for the four in the round
  // trip.
  const auto [first, second] = round_trip(dir_, dir_ / "area-FILES.MAX", "max", {"--counters"});
  EXPECT_EQ(first.size(), 389u);
  EXPECT_EQ(first, second);
}

// One real description file and what its import must give. The file is stored under list_name,
// which also decides the parser; `added` is the number of rows expected, and each name in
// not_files costs one warning and one skipped entry.
struct RealList {
  std::string file;
  std::string list_name;
  std::size_t added;
  std::vector<std::string> not_files;  ///< lines read as entries that name no file
};

TEST_F(FilebaseTest, EveryRealDescriptionFileImportsWithoutError) {
  const std::vector<RealList> lists = {
      {"files-bbs/batpower-1991.bbs", "FILES.BBS", 56, {}},
      {"files-bbs/dv386-2012.bbs", "FILES.BBS", 52, {}},  // it lists its DESCRIPT.ION and FILE_ID.DIZ
      {"files-bbs/superhackerdocs-cp866.bbs", "FILES.BBS", 130, {}},  // it lists itself
      {"files-bbs/bfds-2010-excerpt.bbs", "FILES.BBS", 300, {}},
      {"file-lists/bfdstape-1997.lst", "FILES.BBS", 389, {}},
      {"00-index/ti85-00_INDEX.TXT", "FILES.BBS", 7, {"Directory", "All"}},
      {"descript-ion/monsterbook-cp437.ion", "DESCRIPT.ION", 131, {}},  // it describes itself
      {"descript-ion/dv386-2012.ion", "DESCRIPT.ION", 52, {}},
      {"descript-ion/empty13-quoted.ion", "DESCRIPT.ION", 4, {}},  // DESCRIPT.ION and file_id.diz describe
  };
  int n = 0;
  for (const RealList& list : lists) {
    SCOPED_TRACE(list.file);
    const std::string bytes = read_bytes(realdata_path(list.file));
    // The name the list is stored under decides how the import reads it, so the test picks the
    // parser for its expected entries the same way.
    const bool ion = list.list_name == "DESCRIPT.ION";
    std::vector<DescriptionEntry> entries = ion ? parse_descript_ion(bytes) : parse_files_bbs(bytes);
    std::vector<std::string> names;
    for (const DescriptionEntry& e : entries) {
      // No file is made for the names that come from headings or sums, so the import has to report
      // them. The TI-85 index, for example, gives 7 files added and 2 skipped, for "Directory" and
      // "All".
      const bool junk = std::find(list.not_files.begin(), list.not_files.end(), e.name) != list.not_files.end();
      // Read without the directory's names, the name with a blank comes out as its first word.
      if (!junk) names.push_back(e.name == "ADD2PATH" ? "ADD2PATH BAT" : e.name);
    }
    const std::string area = described_directory(dir_ / ("area" + std::to_string(++n)), names, list.list_name, bytes);
    const std::string base_dir = dir_ / ("base" + std::to_string(n));
    ASSERT_EQ(run_filebase({"init", base_dir}).status, 0);
    const ProgramRun run = run_filebase({"import", base_dir, "1", area});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "area 1: " + std::to_string(list.added) + " added, 0 updated, 0 replaced, 0 unchanged, " +
                           std::to_string(list.not_files.size()) + " skipped\n");
    EXPECT_EQ(line_count(run.err), list.not_files.size()) << run.err;
    const std::vector<FileRow> rows = read_rows(base_dir + "/filebase.db");
    for (const DescriptionEntry& e : entries) {
      // A missing row is no failure here: the entries that are no files have none, nor does a list
      // that describes itself, and ADD2PATH is stored under its full name. That no file was lost
      // is already settled by the counts above.
      const FileRow* row = row_named(rows, e.name);
      if (row != nullptr) {
        EXPECT_EQ(row->description, e.description) << e.name;
      }
    }
    const auto [first, second] = round_trip(dir_, area, "real" + std::to_string(n), {});
    EXPECT_EQ(first.size(), list.added);
    EXPECT_EQ(first, second);
  }
}

// The content decides, not the name: a DESCRIPT.ION that turns out to be a manual gives no
// description and no warning either, instead of one for each line that names no file.
TEST_F(FilebaseTest, AManualNamedDescriptIonDescribesNothing) {
  init();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(realdata_path("descript-ion"))) {
    names.push_back(entry.path().filename().string());
  }
  const std::string area = described_directory(dir_ / "area", names, "DESCRIPT.ION",
                                                read_bytes(realdata_path("descript-ion/grtool12-not-a-list.ion")));
  const ProgramRun run = run_filebase({"import", base(), "1", area});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  for (const FileRow& row : read_rows(database())) EXPECT_EQ(row.description, "") << row.name;
}

// --- dates, upload times and re-import --------------------------------------------------

TEST_F(FilebaseTest, TheRealAreaIsDatedByItsFilesBbsOrByItsArchives) {
  const std::string with_bbs = real_area("with-bbs", true);
  const std::string without_bbs = real_area("without-bbs", false);
  // The dates written on the FILES.BBS lines, read apart from the import.
  std::map<std::string, std::string> listed;
  for (const DescriptionEntry& entry : parse_files_bbs(read_bytes(realdata_path("area-bfds/FILES.BBS")))) {
    // A line without a usable date becomes "none", which no stored date can equal, so a file whose
    // date had to come from elsewhere would fail the comparison below and not slip through.
    listed[entry.name] = calendar_date_of_written(entry.date).value_or("none");
  }
  ASSERT_EQ(listed.size(), 40u);
  // The list and the archive disagree widely about this file: 2023-01-20 on its line, 2014-12-30
  // for its newest member. A date taken from the wrong source therefore shows.
  ASSERT_EQ(listed["cmdow18.zip"], "2023-01-20");
  // The newest dates of the members but the FILE_ID.DIZ, as an unzip lists them.
  const std::map<std::string, std::string> newest_members = {
      {"cmdow18.zip", "2014-12-30"}, {"datefi20.zip", "1995-10-04"}, {"tnport03.zip", "2005-07-03"},
      {"browse2.zip", "1991-02-24"}};

  // One way to import the real area: the copy to use, the options, and whether the dates must be
  // those written in FILES.BBS or those of the archive members.
  struct Dating {
    std::string area;
    std::vector<std::string> options;
    bool by_list;
  };
  const std::vector<Dating> datings = {
      {with_bbs, {"--date", "list"}, true},
      {with_bbs, {}, true},  // auto: the FILES.BBS first
      {with_bbs, {"--date", "archive"}, false},
      {without_bbs, {}, false},  // auto without a FILES.BBS: the archives
      {without_bbs, {"--date", "archive"}, false},
  };
  int n = 0;
  for (const Dating& dating : datings) {
    SCOPED_TRACE(dating.area + " " + testing::PrintToString(dating.options));
    // A fresh base for each case, because a date left by an earlier import could hide that this
    // one found none.
    const std::string base_dir = dir_ / ("base" + std::to_string(++n));
    ASSERT_EQ(run_filebase({"init", base_dir}).status, 0);
    std::vector<std::string> arguments = {"import", base_dir, "1", dating.area};
    arguments.insert(arguments.end(), dating.options.begin(), dating.options.end());
    const ProgramRun run = run_filebase(arguments, kUtc);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<FileRow> rows = read_rows(base_dir + "/filebase.db");
    ASSERT_EQ(rows.size(), 40u);
    for (const FileRow& row : rows) {
      if (dating.by_list) {
        EXPECT_EQ(row.file_date, listed[row.name]) << row.name;
      } else if (const auto member = newest_members.find(row.name); member != newest_members.end()) {
        EXPECT_EQ(row.file_date, member->second) << row.name;
      } else {
        // For the archives without a known date a bound has to do. Dates written year first sort
        // as text in the order of time, so "2016-12-31" is below "2017" while "2017-01-01" is not.
        // A copy's own modification time would have to be older than that to pass for a member's
        // date.
        EXPECT_LT(row.file_date, "2017") << row.name;
      }
    }
  }
  // By the file system: the local date of the modification time, as before.
  ASSERT_EQ(run_filebase({"init", base()}).status, 0);
  ASSERT_EQ(run_filebase({"import", base(), "1", with_bbs, "--date", "file"}, kUtc).status, 0);
  for (const FileRow& row : read_rows(database())) {
    struct stat info {};
    ASSERT_EQ(stat((with_bbs + "/" + row.name).c_str(), &info), 0);
    EXPECT_EQ(row.file_date, local_date(info.st_mtim.tv_sec)) << row.name;
  }
}

TEST_F(FilebaseTest, ADateThatIsNoCalendarDateGivesWayWithAWarning) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}, {"C.TXT", "c"}});
  write_archive(area + "/B.ZIP", ArchiveKind::zip, {{"FILE_ID.DIZ", "b"}});
  set_modified(area + "/B.ZIP", kSomeTime);
  // February has no day 30 and the year no month 13. The second is not turned round into 13
  // January: the date is refused and another source takes its place.
  write_bytes(area + "/FILES.BBS", "A.TXT  02/30/95  Not a day\r\nB.ZIP  13-01-1995  Not a month\r\n"
                                   "C.TXT  1999-12-31  Year first\r\n");
  const ProgramRun run = run_filebase({"import", base(), "1", area}, kUtc);
  ASSERT_EQ(run.status, 0) << run.err;
  // After the list comes the archive and then the file. A.TXT is no archive and falls through to
  // its modification time; B.ZIP stops at the dates of its members. C.TXT has a good date written
  // year first and causes no warning.
  EXPECT_EQ(run.err, "filebase: warning: " + area + "/FILES.BBS:1: A.TXT: 02/30/95 is not a calendar date; dated by the file instead\n"
                     "filebase: warning: " + area + "/FILES.BBS:2: B.ZIP: 13-01-1995 is not a calendar date; dated by the archive instead\n");
  const std::vector<FileRow> rows = read_rows(database());
  EXPECT_EQ(row_named(rows, "A.TXT")->file_date, "2001-02-03");
  EXPECT_EQ(row_named(rows, "B.ZIP")->file_date, "2001-09-09");  // the test writer's member date
  EXPECT_EQ(row_named(rows, "C.TXT")->file_date, "1999-12-31");
  // With --date file nothing is read from the lines, and nothing is said.
  const ProgramRun by_file = run_filebase({"import", base(), "2", area, "--date", "file"}, kUtc);
  EXPECT_TRUE(by_file.err.empty()) << by_file.err;
}

TEST_F(FilebaseTest, UploadTimeOfNewFiles) {
  const std::string area = make_area("area", {{"A.TXT", "a"}});
  write_bytes(area + "/FILES.BBS", "A.TXT  12/15/2010  listed\r\n");
  set_modified(area + "/A.TXT", kSomeTime);
  // 2010-12-15 12:00 UTC.
  constexpr std::int64_t kNoonOfTheListedDate = 1292414400;
  struct Upload {
    std::vector<std::string> options;
    std::int64_t expected;  ///< 0: the time of the run
  };
  const std::vector<Upload> uploads = {
      {{}, kSomeTime}, {{"--uploaded", "file"}, kSomeTime}, {{"--uploaded", "date"}, kNoonOfTheListedDate},
      {{"--uploaded", "now"}, 0}};
  int n = 0;
  for (const Upload& upload : uploads) {
    // Both commands take the same options for the upload time, so every case runs through each of
    // them, on a new base: eight bases in all.
    for (const char* command : {"import", "add"}) {
      SCOPED_TRACE(std::string(command) + " " + testing::PrintToString(upload.options));
      const std::string base_dir = dir_ / ("base" + std::to_string(++n));
      ASSERT_EQ(run_filebase({"init", base_dir}).status, 0);
      // import wants the directory and add the file itself; the add still takes the date from the
      // FILES.BBS beside the file, as the check of file_date shows.
      std::vector<std::string> arguments = {command, base_dir, "1", std::string(command) == "add" ? area + "/A.TXT" : area};
      arguments.insert(arguments.end(), upload.options.begin(), upload.options.end());
      const std::int64_t before = std::time(nullptr);
      // The zone lies ten hours west so that noon UTC and local noon differ. Local noon of the
      // listed day would be 1292450400, 36,000 more than expected; for --uploaded date the noon of
      // UTC counts, whatever the zone.
      const ProgramRun run = run_filebase(arguments, {{"TZ", "XYZ+10"}});
      ASSERT_EQ(run.status, 0) << run.err;
      const std::vector<FileRow> rows = read_rows(base_dir + "/filebase.db");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0].file_date, "2010-12-15");
      // An upload time of "now" can only be bracketed, here by the clock before the run and the
      // clock at the check.
      if (upload.expected == 0) {
        EXPECT_GE(rows[0].uploaded, before);
        EXPECT_LE(rows[0].uploaded, std::time(nullptr));
      } else {
        EXPECT_EQ(rows[0].uploaded, upload.expected);
      }
    }
  }
}

TEST_F(FilebaseTest, HiddenAndExcludedNamesAreLeftOut) {
  init();
  const std::string area = make_area("area", {{".hidden", "h"}, {"README.TXT", "r"}, {"index.HTML", "i"},
                                               {"KEEP.TXT", "k"}, {"readme", "no dot after readme"}});
  write_bytes(area + "/FILES.BBS", "README.TXT Read me\r\n.hidden A dot name\r\nKEEP.TXT Kept\r\n");
  // Imports the area with the given options into an emptied table and returns the names in row
  // order. Without the DELETE, a file left out this time would still be there from the call
  // before.
  const auto names = [&](const std::vector<std::string>& options) {
    execute_sql(database(), "DELETE FROM files");
    std::vector<std::string> arguments = {"import", base(), "1", area};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ProgramRun run = run_filebase(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;  // a FILES.BBS entry of a name left out is no error
    std::vector<std::string> imported;
    for (const FileRow& row : read_rows(database())) imported.push_back(row.name);
    return imported;
  };
  // The files of FILES.BBS come first in its order, then the others by name. The entry for .hidden
  // is passed over without a message, as the file was left out on purpose and is not missing.
  EXPECT_EQ(names({}), (std::vector<std::string>{"README.TXT", "KEEP.TXT", "index.HTML", "readme"}));
  EXPECT_EQ(names({"--include-hidden"}),
            (std::vector<std::string>{"README.TXT", ".hidden", "KEEP.TXT", "index.HTML", "readme"}));
  // The patterns ignore case, so *.html catches index.HTML. README.* needs the dot and therefore
  // leaves the file called readme alone.
  EXPECT_EQ(names({"--exclude", "*.html", "--exclude=README.*"}), (std::vector<std::string>{"KEEP.TXT", "readme"}));
  // [a-k]* catches index.HTML and, as case is ignored, KEEP.TXT. The names that begin with 'r' and
  // with a dot remain.
  EXPECT_EQ(names({"--exclude", "[a-k]*", "--include-hidden"}),
            (std::vector<std::string>{"README.TXT", ".hidden", "readme"}));
  // An empty pattern is refused as a usage error instead of being taken as one that matches
  // nothing.
  EXPECT_EQ(run_filebase({"import", base(), "1", area, "--exclude", ""}).status, 2);
}

TEST_F(FilebaseTest, AReplacedFileReachesTheNewFilesList) {
  init();
  const std::string area = make_area("area", {{"TOOL.ZIP", "version 1"}, {"SAME.TXT", "unchanged"}});
  write_bytes(area + "/FILES.BBS", "TOOL.ZIP The tool\r\nSAME.TXT Stays as it was\r\n");
  ASSERT_EQ(run_filebase({"import", base(), "1", area, "--uploader", "Ann"}).status, 0);
  // Bob now stands where the import had put Ann. The second import gives no --uploader, so the row
  // must keep Bob and not fall back to the default.
  ASSERT_EQ(run_filebase({"set", base(), "1", "TOOL.ZIP", "--uploader", "Bob", "--downloads", "4"}).status, 0);

  // A board with a new-files list of the last 30 days: neither file is new.
  write_bytes(path("board.prm"), "FILESBASE " + base() + "\nFILESCONFIG " + path("areas.cfg") + "\nNEWFILES " +
                                     path("NEW.TXT") + "\nNEWDAYS 30\n");
  write_bytes(path("areas.cfg"), "AREABEGIN\nNAME Utils\nNUMBER 1\nDESC Utilities\nFLAGS 0\nAREAEND\n");
  // Runs the board's own program, which reads the same base and writes NEW.TXT, and returns that
  // text. The test thus shows that an upload time written by one program is understood by the
  // other.
  const auto new_files_list = [&] {
    const ProgramRun run = run_program(ZENTROVA_BINARY, {"-c" + path("board.prm")});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return read_bytes(path("NEW.TXT"));
  };
  // Both files are dated 2001, far outside the 30 days. This makes sure that the name found in the
  // list at the end was put there by the replacement.
  EXPECT_EQ(new_files_list().find("TOOL.ZIP"), std::string::npos);

  // A new upload of the same name: bigger, written now.
  write_bytes(area + "/TOOL.ZIP", "version 2, longer");
  const std::vector<FileRow> before = read_rows(database());
  const ProgramRun run = run_filebase({"import", base(), "1", area});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "area 1: 0 added, 0 updated, 1 replaced, 1 unchanged, 0 skipped\n");
  const std::vector<FileRow> after = read_rows(database());
  const FileRow* tool = row_named(after, "TOOL.ZIP");
  EXPECT_EQ(tool->id, row_named(before, "TOOL.ZIP")->id);
  EXPECT_GT(tool->uploaded, kSomeTime);
  EXPECT_EQ(tool->size, 17);
  EXPECT_EQ(tool->uploader, "Bob");  // the one the operator set
  EXPECT_EQ(tool->downloads, 4);
  // The whole row is compared: a file that did not change must not get a newer upload time, or
  // every repeated import would bring the entire area back into the list of new files.
  EXPECT_EQ(*row_named(after, "SAME.TXT"), *row_named(before, "SAME.TXT"));
  const std::string list = new_files_list();
  EXPECT_NE(list.find("TOOL.ZIP"), std::string::npos) << list;
  EXPECT_EQ(list.find("SAME.TXT"), std::string::npos) << list;
}

// --- hostile description files ---------------------------------------------------------

TEST_F(FilebaseTest, CarriageReturnsAloneEndLinesInEveryDescriptionFile) {
  init();
  const std::string bbs = make_area("bbs", {{"A.ZIP", "a"}, {"B.TXT", "b"}});
  write_bytes(bbs + "/FILES.BBS", "A.ZIP First file\r+its second line\rB.TXT Second file\r");
  const std::string ion = make_area("ion", {{"c.txt", "c"}, {"d.txt", "d"}});
  write_bytes(ion + "/DESCRIPT.ION", "c.txt Third file\rd.txt Fourth file\r");
  // An empty area is made first and the archive written into it afterwards, so that its
  // FILE_ID.DIZ is the only description there. Each of the three kinds of description file has a
  // directory to itself.
  const std::string diz = make_area("diz", {});
  write_archive(diz + "/E.ZIP", ArchiveKind::zip, {{"FILE_ID.DIZ", "Fifth file\rin two lines\r"}});
  // All three directories go into one import, and no warning may come: if a carriage return did
  // not end a line, the second entry of each list would run into the description of the first.
  const ProgramRun run = run_filebase({"import", base(), "1", bbs, ion, diz});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  std::map<std::string, std::string> described;
  for (const FileRow& row : read_rows(database())) described[row.name] = row.description;
  const std::map<std::string, std::string> expected = {{"A.ZIP", "First file\nits second line"},
                                                       {"B.TXT", "Second file"},
                                                       {"c.txt", "Third file"},
                                                       {"d.txt", "Fourth file"},
                                                       {"E.ZIP", "Fifth file\nin two lines"}};
  EXPECT_EQ(described, expected);
}

TEST_F(FilebaseTest, OverlongDescriptionsAreCutWithAWarningNamingTheFile) {
  init();
  const std::string huge(200000, 'h');
  const std::string bbs = make_area("bbs", {{"A.ZIP", "a"}, {"B.TXT", "b"}});
  write_bytes(bbs + "/FILES.BBS", "B.TXT short\r\nA.ZIP " + huge + "\r\n+more\r\n");
  const std::string ion = make_area("ion", {{"c.txt", "c"}});
  write_bytes(ion + "/DESCRIPT.ION", "c.txt " + huge + "\r\n");
  const std::string diz = make_area("diz", {});
  write_archive(diz + "/D.ZIP", ArchiveKind::zip, {{"FILE_ID.DIZ", huge}});
  const ProgramRun run = run_filebase({"import", base(), "1", bbs, ion, diz});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(line_count(run.err), 3u) << run.err;
  // A list is named with the line and the file it describes, as it holds many entries; for an
  // archive its own path is enough.
  for (const std::string& says : {bbs + "/FILES.BBS:2: A.ZIP: description longer than 65536 bytes, cut",
                                  ion + "/DESCRIPT.ION:1: c.txt: description longer than 65536 bytes, cut",
                                  diz + "/D.ZIP: its FILE_ID.DIZ is longer than 65536 bytes, cut"}) {
    EXPECT_NE(run.err.find(says), std::string::npos) << says << "\n" << run.err;
  }
  for (const FileRow& row : read_rows(database())) {
    // Each text is cut to 65536 bytes and kept, not dropped, and the short description beside a
    // huge one stays whole.
    EXPECT_EQ(row.description, row.name == "B.TXT" ? "short" : std::string(65536, 'h')) << row.name;
  }
}

TEST_F(FilebaseTest, TextAfterACtrlZInFilesBbsIsReportedWithItsLine) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}, {"B.TXT", "b"}});
  write_bytes(area + "/FILES.BBS", "A.TXT One\r\n\x1a\r\nB.TXT Two, never read\r\n");
  const ProgramRun run = run_filebase({"import", base(), "1", area});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "filebase: warning: " + area + "/FILES.BBS:2: text after the end-of-file mark (Ctrl-Z) is not read\n");
  EXPECT_EQ(row_named(read_rows(database()), "B.TXT")->description, "");

  // Padding after the mark is no text.
  write_bytes(area + "/FILES.BBS", std::string("A.TXT One\r\nB.TXT Two\r\n\x1a\x1a\x1a\0\0", 27));
  const ProgramRun padded = run_filebase({"import", base(), "1", area});
  EXPECT_EQ(padded.status, 0);
  EXPECT_TRUE(padded.err.empty()) << padded.err;
}

// A FILES.BBS line that begins with '-' or '+' is a ruler or continuation, also when
// its first word is the name of a file beside it: the import says so, with the line
// and the file, and reads the line as before.
TEST_F(FilebaseTest, RulersAndContinuationsThatNameAFileAreReported) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}, {"-README.TXT", "r"}, {"+PLUS.TXT", "p"}});
  // The ruler of dashes alone causes no warning, since its first word is not the name of a file in
  // the directory.
  write_bytes(area + "/FILES.BBS", "-README.TXT Read me first\r\nA.TXT One\r\n+PLUS.TXT Two\r\n-------\r\n");
  // --quiet takes away the line of counts but not the warnings, which this test compares to the
  // letter.
  const ProgramRun run = run_filebase({"import", base(), "1", area, "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "filebase: warning: " + area + "/FILES.BBS:1: -README.TXT: the line begins with '-' and is "
                     "read as a ruler, not as this file's entry (quote the name to make it one)\n"
                     "filebase: warning: " + area + "/FILES.BBS:3: +PLUS.TXT: the line begins with '+' and is read "
                     "as a continuation of the description of A.TXT, not as this file's entry (quote the name to "
                     "make it one)\n");
  const std::vector<FileRow> rows = read_rows(database());
  EXPECT_EQ(row_named(rows, "A.TXT")->description, "One\nPLUS.TXT Two");
  EXPECT_EQ(row_named(rows, "-README.TXT")->description, "");
  EXPECT_EQ(row_named(rows, "+PLUS.TXT")->description, "");
}

TEST_F(FilebaseTest, EveryWritingCommandPutsBackAMissingIndex) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}, {"B.TXT", "b"}});
  ASSERT_EQ(run_filebase({"import", base(), "1", area}).status, 0);
  // The order matters, as each command works on what the earlier ones left: A.TXT has to be in
  // area 1 for set and then move, and B.TXT must still be there for remove. The prune looks at
  // area 2, where A.TXT has gone by then, and keeps it because the directory has the file.
  const std::vector<std::vector<std::string>> writers = {
      {"import", base(), "1", area},
      {"add", base(), "1", area + "/B.TXT"},
      {"set", base(), "1", "A.TXT", "--downloads", "2"},
      {"move", base(), "1", "A.TXT", "2"},
      {"remove", base(), "1", "B.TXT"},
      {"prune", base(), "2", area},
  };
  // Asks the database through a read-only connection of its own, so that looking for the index
  // cannot change anything.
  const auto has_index = [&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(database().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name = 'files_area_id'", -1, &s,
                       nullptr);
    const bool found = sqlite3_step(s) == SQLITE_ROW && sqlite3_column_int(s, 0) == 1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return found;
  };
  for (const auto& arguments : writers) {
    // DROP INDEX is an error when there is no such index, so each round also relies on the command
    // before it having put the index back.
    execute_sql(database(), "DROP INDEX files_area_id");
    ASSERT_FALSE(has_index());
    const ProgramRun run = run_filebase(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(has_index()) << arguments[0];
  }
  // Readers leave the base as it is.
  execute_sql(database(), "DROP INDEX files_area_id");
  EXPECT_EQ(run_filebase({"list", base()}).status, 0);
  EXPECT_EQ(run_filebase({"export", base(), "1"}).status, 0);
  // With --dry-run even prune is a reader. The directory it is given holds no A.TXT, so there
  // would be something to remove, and still nothing may be written.
  EXPECT_EQ(run_filebase({"prune", base(), "2", dir_ / "base", "--dry-run"}).status, 0);
  EXPECT_FALSE(has_index());
}

// AddressSanitizer keeps freed memory in quarantine, so a program built with it grows
// whatever it does, and ThreadSanitizer's shadow of its memory is several times the
// memory itself; there the memory of a listing says nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryIsMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The question stands in an #if of its own because a compiler without __has_feature could not
// parse the call in the #elif line itself.
constexpr bool kMemoryIsMeasurable = false;
#else
constexpr bool kMemoryIsMeasurable = true;
#endif
#else
constexpr bool kMemoryIsMeasurable = true;
#endif

// The table is written while the rows stream past, so the memory used must not grow with the base.
// This is the test that fails when somebody collects the rows first.
TEST_F(FilebaseTest, ListingABigBaseTakesLittleMemory) {
  if (!kMemoryIsMeasurable) GTEST_SKIP() << "built with a sanitizer";
  init();
  // 20,000 files with descriptions of 4,000 bytes: 80 MB of rows, which a listing that
  // held them would hold twice over (rows and table).
  execute_sql(database(),
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
              " INSERT INTO files (area, name, size, file_date, uploaded, description)"
              " SELECT i % 7, 'FILE' || i || '.ZIP', i, '2001-02-03', 981173106, hex(zeroblob(2000)) FROM n");
  // The rows are put in with the areas 0 to 6 in turn, so the rows of an area lie scattered over
  // the whole table and seven area tables are written.
  const auto [status, peak_kib] = run_filebase_for_memory({"list", base()});
  EXPECT_EQ(status, 0);
  // The limit is 30 MiB against about 80 MB of descriptions, so a listing that kept even half of
  // them would exceed it.
  EXPECT_LT(peak_kib, 30 * 1024) << "the listing holds what it reads";
}

// --- export and the round trip -----------------------------------------------------

TEST_F(FilebaseTest, ImportExportImportGivesTheSameBase) {
  const std::string with_bbs = real_area("with-bbs", true);
  const std::string from_diz = real_area("from-diz", false);
  std::vector<std::string> names;
  // The list is parsed only for the names, so that each entry finds an empty file and none is
  // skipped for want of one.
  for (const DescriptionEntry& e : parse_files_bbs(read_bytes(realdata_path("files-bbs/bfds-2010-excerpt.bbs")))) {
    names.push_back(e.name);
  }
  const std::string excerpt = described_directory(dir_ / "excerpt", names, "FILES.BBS",
                                                  read_bytes(realdata_path("files-bbs/bfds-2010-excerpt.bbs")));
  // Names and texts that are hard to write back: a name with a blank, one that begins with '-' and
  // would pass for a ruler, a description that starts with blanks or holds an empty line, and one
  // whose first word looks like a date and must stay text.
  const std::string art = make_area("art", {{"ART.TXT", "x"}, {"DATE.TXT", "d"}, {"WITH BLANK.TXT", "w"},
                                            {"-DASH.TXT", "-"}, {"PLAIN.TXT", "p"}});
  // The blank behind the second \xdc also ends the escape; without it the 'c' of "centred" would
  // be read as a further hex digit.
  write_bytes(art + "/FILES.BBS", "ART.TXT\r\n+  \xdc\xdc centred\r\n+\r\n+| box |\r\n"
                                  "DATE.TXT\r\n+12-31-95 release\r\n\"WITH BLANK.TXT\" a name with a blank\r\n"
                                  "\"-DASH.TXT\"  dashed\r\n");
  const std::string counted = make_area("counted", {{"A.TXT", "a"}, {"-DASH.TXT", "-"}});
  // "[0]" and "[ 9]" are counters of different width. Both have to be taken as downloads and not
  // as the beginning of the description.
  write_bytes(counted + "/FILES.BBS", "A.TXT [0] none yet\r\n\"-DASH.TXT\"  [ 9] dashed\r\n");
  const std::vector<std::pair<std::string, std::string>> areas = {
      {with_bbs, "with-bbs"}, {from_diz, "from-diz"}, {excerpt, "excerpt"}, {art, "art"}};
  for (const auto& [area, tag] : areas) {
    SCOPED_TRACE(tag);
    const auto [first, second] = round_trip(dir_, area, tag, {});
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    // Compared row by row although the vectors could be compared whole, so that a failure shows
    // the row that differs.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]);
  }
  // With counters, downloads read back as well.
  const auto [first, second] = round_trip(dir_, counted, "counted", {"--counters"});
  EXPECT_EQ(row_named(first, "-DASH.TXT")->downloads, 9);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]);
}

TEST_F(FilebaseTest, ExportWritesAFilesBbs) {
  init();
  const std::string area = make_area("area", {{"A.ZIP", "a"}, {"B LONG NAME.TXT", "b"}, {"C.TXT", "c"}});
  write_bytes(area + "/FILES.BBS", "A.ZIP first\r\n+second\r\n\"B LONG NAME.TXT\"   spaced\r\n");
  ASSERT_EQ(run_filebase({"import", base(), "1", area}).status, 0);
  // C.TXT does not stand in FILES.BBS and has no description; its counter is set so that the
  // export has a line with downloads and no text.
  ASSERT_EQ(run_filebase({"set", base(), "1", "C.TXT", "--downloads", "3"}).status, 0);
  const ProgramRun run = run_filebase({"export", base(), "1"});
  // Names are padded to 12 places and the counter to 4. The longer name gets quotes, because of
  // its blanks, and a single blank behind it. C.TXT ends with its date, with no blank left hanging
  // where the description would stand.
  EXPECT_EQ(run.status, 0);
  // Each line holds the file's downloads and date, which an import reads back.
  EXPECT_EQ(run.out, "A.ZIP        [   0] 2001-02-03 first\r\n+second\r\n"
                     "\"B LONG NAME.TXT\" [   0] 2001-02-03 spaced\r\nC.TXT        [   3] 2001-02-03\r\n");
  // --counters, which older scripts give, changes nothing.
  EXPECT_EQ(run_filebase({"export", base(), "1", "--counters"}).out, run.out);
  // An area without files exports as empty output with status 0 and no message, since the output
  // is meant to be used as a FILES.BBS.
  const ProgramRun empty = run_filebase({"export", base(), "5"});
  EXPECT_EQ(empty.status, 0);
  EXPECT_TRUE(empty.out.empty());
}

// --- add, set, remove, list --------------------------------------------------------------

TEST_F(FilebaseTest, ListShowsATable) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}, {"LONGER.NAME", "0123456789"}});
  write_bytes(area + "/FILES.BBS", "A.TXT One\r\n+Two\r\n");
  ASSERT_EQ(run_filebase({"import", base(), "1", area}, kUtc).status, 0);
  // The name is typed in small letters, but the answer gives it as the base holds it. "J. Random"
  // is longer than the heading UPLOADER and so decides the width of that column.
  const ProgramRun set = run_filebase({"set", base(), "1", "longer.name", "--hidden", "--uploader", "J. Random"});
  EXPECT_EQ(set.out, "area 1: LONGER.NAME changed\n");
  // Each column is as wide as its widest cell or its heading, numbers stand to the right, and the
  // second line of a description begins under the first. A row without a description ends after
  // "no" without trailing blanks. The 11 bytes are 1 and 10.
  EXPECT_EQ(run_filebase({"list", base()}, kUtc).out,
            "Area 1: 2 files, 11 bytes\n"
            "ID  NAME         SIZE  DATE        UPLOADED          DL  UPLOADER   LISTED  DESCRIPTION\n"
            " 1  A.TXT           1  2001-02-03  2001-02-03 04:05   0  Sysop      yes     One\n"
            "                                                                            Two\n"
            " 2  LONGER.NAME    10  2001-02-03  2001-02-03 04:05   0  J. Random  no\n");
  // The upload time is local time.
  EXPECT_NE(run_filebase({"list", base(), "1"}, {{"TZ", "XYZ+10"}}).out.find("  2001-02-02 18:05  "), std::string::npos);
}

TEST_F(FilebaseTest, AddSetRemoveAndList) {
  init();
  const std::string area = make_area("area", {{"TOOL.TXT", "tool"}});
  write_archive(area + "/GAME.ZIP", ArchiveKind::zip, {{"FILE_ID.DIZ", "A game\r\nfor two"}});

  // The text given has blanks at the end of a line and empty lines at its own end; the stored one
  // has neither, as the check of "A tool\nline two" shows.
  ProgramRun run = run_filebase({"add", base(), "4", area + "/TOOL.TXT", "--desc", "A tool  \nline two\n\n",
                                 "--uploader", "Ann", "--hidden"},
                                kUtc);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "area 4: added TOOL.TXT\n");
  ASSERT_EQ(run_filebase({"add", base(), "4", area + "/GAME.ZIP"}).status, 0);
  std::vector<FileRow> rows = read_rows(database());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].description, "A tool\nline two");
  EXPECT_EQ(rows[0].uploader, "Ann");
  EXPECT_EQ(rows[0].listable, 0);
  EXPECT_EQ(rows[0].file_date, "2001-02-03");
  // The archive ends its lines with a carriage return and a line feed; the base holds a line feed
  // alone, as it does for the other sources.
  EXPECT_EQ(rows[1].description, "A game\nfor two");
  EXPECT_EQ(rows[1].uploader, "Sysop");

  // Adding it again updates it in place.
  run = run_filebase({"add", base(), "4", area + "/TOOL.TXT", "--desc", "Better tool"});
  EXPECT_EQ(run.out, "area 4: updated TOOL.TXT\n");
  rows = read_rows(database());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].description, "Better tool");
  EXPECT_EQ(rows[0].listable, 0);

  run = run_filebase({"set", base(), "4", "game.zip", "--desc", "New text", "--downloads", "17", "--uploader",
                      "Bob"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Only the listing is changed here; one set command need not name the other values, which stay
  // as they are.
  ASSERT_EQ(run_filebase({"set", base(), "4", "TOOL.TXT", "--listable"}).status, 0);
  rows = read_rows(database());
  EXPECT_EQ(rows[1].description, "New text");
  EXPECT_EQ(rows[1].downloads, 17);
  EXPECT_EQ(rows[1].uploader, "Bob");
  EXPECT_EQ(rows[0].listable, 1);

  const ProgramRun list = run_filebase({"list", base()});
  EXPECT_EQ(list.status, 0);
  // The number of bytes is left open, because the size of GAME.ZIP depends on how the test writes
  // the archive.
  EXPECT_EQ(list.out.rfind("Area 4: 2 files, ", 0), 0u) << list.out;
  EXPECT_NE(list.out.find("TOOL.TXT"), std::string::npos);
  EXPECT_NE(list.out.find("GAME.ZIP"), std::string::npos);
  EXPECT_EQ(run_filebase({"list", base(), "9"}).out, "Area 9 holds no files.\n");

  const ProgramRun unknown = run_filebase({"set", base(), "4", "NOPE.ZIP", "--downloads", "1"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("NOPE.ZIP: no such file in area 4"), std::string::npos) << unknown.err;
  EXPECT_EQ(run_filebase({"remove", base(), "3", "TOOL.TXT"}).status, 1);  // another area
  // Neither the unknown name nor the removal in the wrong area may have changed a row: a name
  // counts only together with its area.
  EXPECT_EQ(read_rows(database()), rows);

  ASSERT_EQ(run_filebase({"remove", base(), "4", "tool.txt"}).status, 0);
  rows = read_rows(database());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "GAME.ZIP");
  EXPECT_EQ(run_filebase({"remove", base(), "4", "GAME.ZIP"}).status, 0);
  EXPECT_EQ(run_filebase({"list", base()}).out, "The base holds no files.\n");

  const ProgramRun missing = run_filebase({"add", base(), "4", area + "/NOTHERE.TXT"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("NOTHERE.TXT: no such file"), std::string::npos);
}

// --- errors leave the base as it was ------------------------------------------------

TEST_F(FilebaseTest, AnImportThatFailsStoresNothing) {
  init();
  const std::string good = make_area("good", {{"A.TXT", "a"}});
  ASSERT_EQ(run_filebase({"import", base(), "1", good}).status, 0);
  const std::vector<FileRow> before = read_rows(database());
  const std::string more = make_area("more", {{"B.TXT", "b"}, {"C.TXT", "c"}});

  const std::string broken = make_area("broken", {{"D.TXT", "d"}});
  // The first 3000 bytes of a real archive: the beginning is genuine and the rest is missing.
  // FAKE.ZIP below is the other case, a file that is an archive by its name alone.
  write_bytes(broken + "/CUT.ZIP", read_bytes(realdata_path("area-bfds/m.zip")).substr(0, 3000));
  const std::string fake = make_area("fake", {{"FAKE.ZIP", "this is text, not an archive"}});

  struct Failing {
    std::vector<std::string> arguments;
    std::string says;
  };
  // The good directory `more` stands before the bad one, so there are files ready to be stored
  // when the error is found. An unreadable archive stops an import only with --strict, which may
  // stand anywhere among the arguments, but it stops an add without it.
  const std::vector<Failing> failing = {
      {{"import", base(), "1", more, dir_ / "missing"}, "missing: no such directory; nothing imported"},
      {{"import", base(), "1", more, more + "/B.TXT"}, "B.TXT: not a directory; nothing imported"},
      {{"import", base(), "1", more, broken, "--strict"}, "CUT.ZIP: not a readable archive"},
      {{"import", base(), "1", "--strict", fake}, "FAKE.ZIP: not a readable archive"},
      {{"add", base(), "1", broken + "/CUT.ZIP"}, "CUT.ZIP: not a readable archive"},
  };
  for (const Failing& f : failing) {
    const ProgramRun run = run_filebase(f.arguments);
    EXPECT_EQ(run.status, 1) << f.says;
    EXPECT_EQ(line_count(run.err), 1u) << run.err;
    EXPECT_NE(run.err.find(f.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    // Compared after every case, so that a row that slipped in is reported with the command that
    // caused it; neither B.TXT nor C.TXT may be there.
    EXPECT_EQ(read_rows(database()), before) << f.says;
  }
  // Described by FILES.BBS, the broken archive is not opened and imports.
  write_bytes(broken + "/FILES.BBS", "CUT.ZIP A cut archive\r\n");
  EXPECT_EQ(run_filebase({"import", base(), "1", broken, "--strict"}).status, 0);
}

TEST_F(FilebaseTest, AnArchiveThatCannotBeReadIsAWarning) {
  init();
  const std::string area = make_area("area", {{"D.TXT", "d"}, {"FAKE.ZIP", "this is text, not an archive"}});
  write_bytes(area + "/CUT.ZIP", read_bytes(realdata_path("area-bfds/m.zip")).substr(0, 3000));
  write_archive(area + "/GOOD.ZIP", ArchiveKind::zip, {{"FILE_ID.DIZ", "Good"}});
  const ProgramRun run = run_filebase({"import", base(), "1", area});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(line_count(run.err), 2u) << run.err;
  // What stands in the brackets is left open, since the reason for a cut archive differs from that
  // for plain text.
  for (const char* name : {"/CUT.ZIP", "/FAKE.ZIP"}) {
    EXPECT_NE(run.err.find("filebase: warning: " + area + name + ": not a readable archive ("), std::string::npos)
        << run.err;
  }
  // All four files are added: an archive that cannot be read loses its description, not its place
  // in the area.
  EXPECT_EQ(run.out, "area 1: 4 added, 0 updated, 0 replaced, 0 unchanged, 0 skipped\n");
  std::map<std::string, std::string> descriptions;
  for (const FileRow& row : read_rows(database())) descriptions[row.name] = row.description;
  const std::map<std::string, std::string> expected = {
      {"CUT.ZIP", ""}, {"D.TXT", ""}, {"FAKE.ZIP", ""}, {"GOOD.ZIP", "Good"}};
  EXPECT_EQ(descriptions, expected);

  // The archives are read on several threads; the warnings still come in the files' order.
  const std::string texts = make_area("texts", {});
  std::string expected_err;
  // Two digits throughout keep the order of the names the same as the order of the numbers; "F9"
  // would sort after "F10" and the expected text would be in the wrong order.
  for (int i = 10; i < 60; ++i) {
    const std::string name = "/F" + std::to_string(i) + ".ZIP";
    write_bytes(texts + name, "text");
    expected_err += "filebase: warning: " + texts + name +
                    ": not a readable archive (its content is no archive of a known format); imported without a "
                    "FILE_ID.DIZ\n";
  }
  const ProgramRun many = run_filebase({"import", base(), "2", texts});
  EXPECT_EQ(many.status, 0);
  EXPECT_EQ(many.err, expected_err);
}

TEST_F(FilebaseTest, WithoutUnarOneWarningNamesThePackageAndTheFiles) {
  init();
  const std::string area = make_area("area", {});
  // This archive needs the helper program for its FILE_ID.DIZ, while m.zip is read without it. Two
  // copies show that the warning is given once and lists both files instead of being repeated.
  const std::string shrunk = read_bytes(realdata_path("area-bfds/tnport03.zip"));
  write_bytes(area + "/A.ZIP", shrunk);
  write_bytes(area + "/B.ZIP", shrunk);
  write_bytes(area + "/M.ZIP", read_bytes(realdata_path("area-bfds/m.zip")));
  // No helper program is found in this PATH.
  const ProgramRun run = run_filebase({"import", base(), "1", area}, {{"PATH", dir_ / "no-programs"}});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "area 1: 3 added, 0 updated, 0 replaced, 0 unchanged, 0 skipped\n");
  EXPECT_EQ(run.err, "filebase: warning: unar is not installed (Debian package unar); without it, no FILE_ID.DIZ "
                     "or date was read from " + area + "/A.ZIP, " + area + "/B.ZIP\n");
  const std::vector<FileRow> rows = read_rows(database());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(row_named(rows, "A.ZIP")->description, "");
  EXPECT_NE(row_named(rows, "M.ZIP")->description, "");
}

TEST_F(FilebaseTest, UnreadableFilesAreErrors) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}});
  write_archive(area + "/LOCKED.ZIP", ArchiveKind::zip, {{"FILE_ID.DIZ", "x"}});
  // Root reads every file: then the program runs as an ordinary user, on a base that
  // user may write.
  const bool root = geteuid() == 0;
  if (root) {
    using std::filesystem::perms;
    // The other user must be able to pass through the temporary directory and to write in the base
    // directory itself, not just in the database, because SQLite creates its journal file beside
    // the database.
    for (const std::string& open_to_all : {dir_.path(), base(), area}) {
      std::filesystem::permissions(open_to_all, perms::all, std::filesystem::perm_options::add);
    }
    // All permissions without the three execute bits, that is read and write for everyone.
    std::filesystem::permissions(database(), perms::all & ~perms::owner_exec & ~perms::group_exec & ~perms::others_exec);
  }
  const auto run = [&](const std::vector<std::string>& arguments) {
    return root ? run_filebase_as(65534, 65534, arguments) : run_filebase(arguments);
  };
  // Checked before anything is locked, so that an error further down can be put down to the locked
  // file and not to a base the user could not open.
  ASSERT_EQ(run({"list", base()}).status, 0) << "the base must be open to the user that runs the test";

  // With --strict the unreadable archive ends the import; it is removed afterwards so that
  // FILES.BBS is then the only thing that can fail.
  chmod((area + "/LOCKED.ZIP").c_str(), 0);
  ProgramRun result = run({"import", base(), "1", area, "--strict"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(line_count(result.err), 1u) << result.err;
  EXPECT_NE(result.err.find("LOCKED.ZIP: not a readable archive"), std::string::npos) << result.err;

  std::filesystem::remove(area + "/LOCKED.ZIP");
  write_bytes(area + "/FILES.BBS", "A.TXT a\r\n");
  chmod((area + "/FILES.BBS").c_str(), 0);
  // No --strict this time: a description file that cannot be read is an error in any case, since
  // going on would store the whole area without its descriptions.
  result = run({"import", base(), "1", area});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("FILES.BBS: cannot be read"), std::string::npos) << result.err;
  EXPECT_TRUE(read_rows(database()).empty());
}

TEST_F(FilebaseTest, AnImportFollowsOnlyTheLinksOfItsOwnUserAndOfRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  init();
  // What only root may read: a description file and an archive.
  const std::string secret = make_area("root-only", {{"FILES.BBS", "GOOD.ZIP The secret text\r\n"}});
  write_archive(secret + "/SECRET.ZIP", ArchiveKind::zip, {{"FILE_ID.DIZ", "The secret archive"}});
  // The directory is closed to all but root. The program runs as root in the first part and could
  // read it, so a text from there in the base would mean that a link had been followed.
  chmod(secret.c_str(), 0700);
  const std::string uploads = make_area("uploads", {{"A.TXT", "a"}});
  write_archive(uploads + "/GOOD.ZIP", ArchiveKind::zip, {{"FILE_ID.DIZ", "Good"}});
  // lchown changes the owner of the link itself, where chown would follow it and change the
  // target. A group of -1 leaves the group as it is.
  const auto link = [](const std::string& target, const std::string& at, uid_t owner) {
    std::filesystem::create_symlink(target, at);
    ASSERT_EQ(lchown(at.c_str(), owner, static_cast<gid_t>(-1)), 0) << at;
  };
  // Planted by the board's user, who owns the upload directory; and one of root's.
  link(secret + "/FILES.BBS", uploads + "/FILES.BBS", 65534);
  link(secret + "/SECRET.ZIP", uploads + "/LINKED.ZIP", 65534);
  // The target is relative and is resolved from the directory of the link, so this leads to the
  // GOOD.ZIP beside it. Being root's own, it has to be followed.
  link("GOOD.ZIP", uploads + "/ROOTS.ZIP", 0);

  const ProgramRun run = run_filebase({"import", base(), "1", uploads});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "filebase: warning: " + uploads + "/FILES.BBS: symbolic link of another user (uid 65534), not "
                     "followed; skipped\nfilebase: warning: " + uploads + "/LINKED.ZIP: symbolic link of another user "
                     "(uid 65534), not followed; skipped\n");
  // A.TXT, GOOD.ZIP and ROOTS.ZIP are added; the two links of the other user are skipped. GOOD.ZIP
  // must have the text of its own archive, as the linked FILES.BBS has another one for it.
  EXPECT_EQ(run.out, "area 1: 3 added, 0 updated, 0 replaced, 0 unchanged, 2 skipped\n");
  std::map<std::string, std::string> descriptions;
  for (const FileRow& row : read_rows(database())) descriptions[row.name] = row.description;
  const std::map<std::string, std::string> expected = {{"A.TXT", ""}, {"GOOD.ZIP", "Good"}, {"ROOTS.ZIP", "Good"}};
  EXPECT_EQ(descriptions, expected);
  // An add names one file, so there is nothing left to do when its link is not followed: what is a
  // warning for an import is an error here.
  const ProgramRun added = run_filebase({"add", base(), "2", uploads + "/LINKED.ZIP"});
  EXPECT_EQ(added.status, 1);
  EXPECT_EQ(added.err, "filebase: " + uploads + "/LINKED.ZIP: symbolic link of another user (uid 65534), not "
                       "followed; nothing added\n");

  // The upload directory itself replaced by the user's link to root's directory.
  const std::vector<FileRow> before = read_rows(database());
  link(secret, path("planted"), 65534);
  // A directory named on the command line is held to the same rule as the entries in it, and as
  // with the add, the run fails and stores nothing.
  const ProgramRun planted = run_filebase({"import", base(), "1", path("planted")});
  EXPECT_EQ(planted.status, 1);
  EXPECT_EQ(planted.err, "filebase: " + path("planted") + ": symbolic link of another user (uid 65534), not followed; "
                         "nothing imported\n");
  EXPECT_EQ(read_rows(database()), before);

  // Run as that user, its own links are followed.
  using std::filesystem::perms;
  for (const std::string& open_to_all : {dir_.path(), base(), uploads}) {
    std::filesystem::permissions(open_to_all, perms::all, std::filesystem::perm_options::add);
  }
  std::filesystem::permissions(database(), perms::all & ~perms::owner_exec & ~perms::group_exec & ~perms::others_exec);
  // The links to the closed directory go first: this user could not read their targets, and the
  // run is meant to show the following of links alone.
  std::filesystem::remove(uploads + "/FILES.BBS");
  std::filesystem::remove(uploads + "/LINKED.ZIP");
  link("GOOD.ZIP", uploads + "/USERS.ZIP", 65534);
  const ProgramRun as_user = run_filebase_as(65534, 65534, {"import", base(), "3", uploads});
  EXPECT_EQ(as_user.status, 0) << as_user.err;
  EXPECT_EQ(as_user.err, "");
  descriptions.clear();
  for (const FileRow& row : read_rows(database())) {
    // The base still holds the rows of area 1 with the same names, so the area has to be checked
    // before a description is noted.
    if (row.area == 3) descriptions[row.name] = row.description;
  }
  // The user's run follows its own link and root's alike, and both lead to GOOD.ZIP and its
  // description.
  const std::map<std::string, std::string> followed = {
      {"A.TXT", ""}, {"GOOD.ZIP", "Good"}, {"ROOTS.ZIP", "Good"}, {"USERS.ZIP", "Good"}};
  EXPECT_EQ(descriptions, followed);
}

TEST_F(FilebaseTest, ArchivesThatNeedMoreMemoryThanAllowedGoWithoutTheirFileIdDiz) {
  if (!readers_limit_memory()) GTEST_SKIP() << "this build does not limit the readers' address space";
  init();
  const std::string area = make_area("area", {});
  write_archive(area + "/GOOD.7Z", ArchiveKind::seven_zip_lzma2, {{"FILE_ID.DIZ", "Good"}});
  std::string expected_err;
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "/HUGE" + std::to_string(i) + ".7Z";
    std::filesystem::copy_file(area + "/GOOD.7Z", area + name);
    // The copy keeps its small content; just the dictionary size it declares is raised to 768 MiB,
    // three times the 256 MiB a reader may use. The refusal thus comes from what unpacking would
    // need and not from the size of the file.
    declare_lzma2_dictionary(area + name, kLzma2Dictionary768MiB);
    expected_err += "filebase: warning: " + area + name +
                    ": not a readable archive (needs more memory than allowed: 256 MiB); imported without a "
                    "FILE_ID.DIZ\n";
  }
  const ProgramRun run = run_filebase({"import", base(), "1", area});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, expected_err);
  // Nine files are added, the eight refused ones with an empty description. GOOD.7Z among them
  // shows that one refusal does not spoil the reading of the others.
  EXPECT_EQ(run.out, "area 1: 9 added, 0 updated, 0 replaced, 0 unchanged, 0 skipped\n");
  const std::vector<FileRow> rows = read_rows(database());
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(row_named(rows, "GOOD.7Z")->description, "Good");
  EXPECT_EQ(row_named(rows, "HUGE1.7Z")->description, "");
}

TEST_F(FilebaseTest, ABaseHeldByAnotherWriter) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}});
  ASSERT_EQ(run_filebase({"import", base(), "1", area}).status, 0);
  const std::vector<FileRow> before = read_rows(database());
  const std::string more = make_area("more", {{"B.TXT", "b"}});
  {
    // Held until the end of this block, so that the base is free again when its rows are read
    // afterwards.
    HeldWriteLock lock(database());
    // Every writing command but init, each with a short --wait so that the test does not sit out
    // the default one. Both spellings of the option occur, and a wait of 0 gives up at once.
    const std::vector<std::vector<std::string>> writers = {
        {"import", base(), "1", more, "--wait", "0.2"},
        {"add", base(), "1", more + "/B.TXT", "--wait", "0.2"},
        {"set", base(), "1", "A.TXT", "--downloads", "5", "--wait", "0.2"},
        {"remove", base(), "1", "A.TXT", "--wait=0"},
        {"move", base(), "1", "A.TXT", "2", "--wait", "0.2"},
        {"prune", base(), "1", more, "--wait", "0.2"},
    };
    for (const auto& arguments : writers) {
      const ProgramRun run = run_filebase(arguments);
      EXPECT_EQ(run.status, 1) << arguments[0];
      EXPECT_EQ(line_count(run.err), 1u) << run.err;
      EXPECT_NE(run.err.find("filebase.db: in use by another program"), std::string::npos) << run.err;
    }
    // Readers still read.
    EXPECT_EQ(run_filebase({"list", base(), "--wait", "0"}).status, 0);
    // The dry run of prune does not ask for the write lock, so it answers while the lock is held.
    // A.TXT is not in `more`, which makes it the one file to be removed.
    EXPECT_EQ(run_filebase({"prune", base(), "1", more, "--dry-run", "--wait", "0"}).out,
              "area 1: A.TXT would be removed\narea 1: 1 would be removed, 0 kept\n");
  }
  // None of the refused writers may have left a part of its work behind.
  EXPECT_EQ(read_rows(database()), before);
}

TEST_F(FilebaseTest, AWriterWaitsForTheLock) {
  init();
  const std::string area = make_area("area", {{"A.TXT", "a"}});
  HeldWriteLock lock(database());
  // Started without --wait, so the default waiting time has to last beyond the 300 milliseconds
  // for which the lock is still held.
  StartedProgram import({"import", base(), "1", area});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  lock.release();
  const ProgramRun run = import.wait();
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_rows(database()).size(), 1u);
}

}  // namespace

// --- check ----------------------------------------------------------------------------

namespace {

/// Runs filebase in `directory` (the example's paths are relative to the board).
ProgramRun run_filebase_in(const std::string& directory, const std::vector<std::string>& arguments) {
  // The current directory belongs to the whole test process and is handed on to the program it
  // starts. It is put back afterwards, because the other tests in this process would otherwise run
  // from the board's directory.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(directory);
  ProgramRun run = run_filebase(arguments);
  std::filesystem::current_path(previous);
  return run;
}

}  // namespace

TEST_F(FilebaseTest, CheckFindsNothingOnTheExampleBoardButItsHiddenArea) {
  // The example board as run-example.sh makes it, every file uploaded a day ago.
  const std::string board = path("board");
  std::filesystem::copy(realdata_path("../../example"), board, std::filesystem::copy_options::recursive);
  // Copying gives the files the time of the copy. One day back puts every upload at the same known
  // age, whenever the test runs.
  const std::int64_t yesterday = std::time(nullptr) - 86400;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(board + "/files")) {
    if (entry.is_regular_file()) set_modified(entry.path().string(), yesterday);
  }
  std::filesystem::create_directories(board + "/lists");
  std::filesystem::create_directories(board + "/www");
  ASSERT_EQ(run_filebase_in(board, {"init", "base"}).status, 0);
  // The example's area 5 gets no import, which is why the all-files line below has to report it as
  // having no files.
  for (const auto& [area, directory] : std::vector<std::pair<std::string, std::string>>{
           {"1", "files/utils"}, {"2", "files/games"}, {"3", "files/docs"}, {"4", "files/sysop"}}) {
    ASSERT_EQ(run_filebase_in(board, {"import", "base", area, directory, "--quiet"}).status, 0);
  }

  // Its one finding is the hidden area; the counts of the lists are the unit tests' part.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"check", "zentrova.prm"},
                                                    std::vector<std::string>{"check", "zentrova.prm", "--strict"}}) {
    const ProgramRun check = run_filebase_in(board, arguments);
    // A note is less than a warning: --strict changes nothing here, and the finding goes to
    // standard output, not to the error output.
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.err, "");
    std::vector<std::string> lines;
    // Cuts the output at its line ends. Text behind the last '\n' would not be taken, but every
    // line of the report is expected to end with one.
    for (std::size_t start = 0, end; (end = check.out.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(check.out.substr(start, end - start));
    }
    ASSERT_EQ(lines.size(), 3u) << check.out;
    EXPECT_EQ(lines[0], "FILE_AREAS:27: note: area 4 SYSOP is not listed (FLAGS bit 512): its 1 file stays out of the lists");
    EXPECT_EQ(lines[1].rfind("all-files list LISTS/ALLFILES.TXT: ", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("; no files in area 5 UPLOADS"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[2].rfind("new-files list LISTS/NEWFILES.TXT: ", 0), 0u) << lines[2];
  }

  // A warning fails the check only under --strict; an error always.
  const std::string settings = read_bytes(board + "/zentrova.prm");
  // "30days" is a known keyword with a doubtful value and gives a warning; ALLFILE is no keyword
  // at all and gives an error. Each is appended as the last line, so its number is one more than
  // the lines of the example's settings.
  write_bytes(board + "/warned.prm", settings + "NEWDAYS 30days\n");
  write_bytes(board + "/wrong.prm", settings + "ALLFILE lists/all.txt\n");
  EXPECT_EQ(run_filebase_in(board, {"check", "warned.prm"}).status, 0);
  EXPECT_EQ(run_filebase_in(board, {"check", "warned.prm", "--strict"}).status, 1);
  const ProgramRun wrong = run_filebase_in(board, {"check", "wrong.prm"});
  EXPECT_EQ(wrong.status, 1);
  // The first line alone is compared, as the rest of the report follows after the error too.
  EXPECT_EQ(wrong.out.substr(0, wrong.out.find('\n')),
            "wrong.prm:" + std::to_string(line_count(settings) + 1) +
                ": error: unknown keyword ALLFILE (did you mean ALLFILES?): the line is ignored "
                "(\"uknown keyword in configfile-line\")");
  // check takes exactly one settings file: none and two are both wrong command lines, which status
  // 2 sets apart from the 1 of a check that found something.
  EXPECT_EQ(run_filebase_in(board, {"check"}).status, 2);
  EXPECT_EQ(run_filebase_in(board, {"check", "a.prm", "b.prm"}).status, 2);
}
