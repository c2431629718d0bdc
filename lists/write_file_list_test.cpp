#include "lists/write_file_list.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "lists/area_walk.h"
#include "testing/fake_file_base.h"
#include "testing/temp_dir.h"
#include "testing/thread_count.h"
#include "testing/zip_members.h"

namespace {

using test_files::entries_of;
using test_files::read_file;
using test_files::TempDir;
using test_files::write_file;

constexpr std::uint32_t pack(unsigned year, unsigned month, unsigned day) {
  return ((year - 1980) << 9) | (month << 5) | day;
}

std::string expected_list(const std::string& name) {
  const char* source = std::getenv("ZENTROVA_SOURCE_DIR");
  EXPECT_NE(source, nullptr) << "ZENTROVA_SOURCE_DIR names the source tree (ctest sets it)";
  if (source == nullptr) return {};
  const std::string path = std::string(source) + "/lists/testdata/" + name;
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return read_file(path);
}

AreaRecord area(std::string name, std::string description, std::int32_t number, std::int32_t listed) {
  AreaRecord record;
  record.name = std::move(name);
  record.description = std::move(description);
  record.number = number;
  record.listed = listed;
  return record;
}

// One run's worth of list writer state around a temporary directory.
class WriteFileList : public testing::Test {
 protected:
  WriteFileList() { settings_.files_base = "C:\\Vellmar\\Files\\"; }

  /// Writes one list with the clock and TZ given, as the driver would; with
  /// `system_zone_` for the system's zone rules, if the test sets it.
  StepOutcome write(const std::string& path, std::uint32_t cutoff, std::int64_t now = 0,
                    std::optional<std::string> tz = std::nullopt) {
    ListContext context{settings_, areas_, state_, base_, console_, [now] { return now; }, [tz] { return tz; }};
    context.system_zone = system_zone_;
    return write_file_lists({{path, cutoff}}, context);
  }

  std::string template_file(const std::string& name, const std::string& text) {
    const std::string path = dir_ / name;
    write_file(path, text);
    return path;
  }

  TempDir dir_;
  RunSettings settings_;
  AreaList areas_;
  ListState state_;
  FakeFileBase base_;
  std::ostringstream console_;
  platform::SystemZone system_zone_;
};

std::string description_of_words(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string number = std::to_string(i);
    text += (i == 1 ? "item-" : " item-") + std::string(4 - number.size(), '0') + number;
  }
  return text;
}

// Both lists of a run from one base: listed and unlisted areas, an area without files,
// an area whose files are all refused, a file base area missing from the area list,
// every template with every placeholder, descriptions around the thresholds, NODESC,
// sizes beyond 32 bits, and counters that carry over from the first list to the second.
TEST_F(WriteFileList, BothListsOfARun) {
  settings_.header = template_file("HEADER.TPL",
                                   "Files of the board -- first area {A}: {B|\r\n{c|\r\ncounters {D {e\r\n");
  settings_.area_header = template_file("AREAHDR.TPL", "=== Area {a {b{{D} ===\n{C|{D|{E\n");
  settings_.area_footer = template_file("AREAFTR.TPL", "--- {A {B{c: {d files, {E bytes }{x{");
  settings_.footer = template_file("FOOTER.TPL", "Footer [{A] [{B] [{C] {D {E\n");
  settings_.no_desc = "No description available";

  areas_ = {area("UTILITIES", "Utilities for DOS and OS/2", 1, 1), area("PRIVATE", "Sysop only", 2, 0),
            area("EMPTY", "Nothing here yet", 3, 1),           area("WITHDRAWN", "Withdrawn uploads", 4, 1),
            area("GAMES", "Games and demos", 6, 1),            area("ARCHIVE", "Old archive", 7, 1)};
  areas_[1].file_count = 77;  // an unlisted area's counts are never written
  areas_[1].byte_total = ByteTotal(7777);

  constexpr std::uint32_t kOld = 1000;
  constexpr std::uint32_t kNew = 5000;
  const std::string url = "ftp://ftp.example.org/" + std::string(78, 'x');  // 100 characters
  base_.files = {
      {1, "TOOLS.ZIP", pack(1995, 7, 3), 123456, "John Doe", 12, 1,
       "Collection of small tools for the daily work with text files: search, replace,\n"
       "sort, count and compare, with a manual and many examples for beginners.",
       kOld},
      {1, "NODESC.ZIP", 0, 5'000'000'000, "Sysop", 0, 1, "", kNew},
      {1, "HIDDEN.TXT", pack(1995, 1, 1), 10, "X", 1, 0, "hidden", kNew},
      {1, "A_NAME_OF_EXACTLY_35_CHARACTERS.TXT", pack(1985, 12, 31), 700, "Mary Major", 3, 1,
       url + " (mirror copy)", kOld},
      {1, "LONG.TXT", 0xFFFF0000u | pack(2024, 2, 29), 1, "Sysop", 1234, 1, description_of_words(120), kOld},
      {1, "TABS.TXT", pack(1999, 12, 31), 99, "Tab User", 5, 1, "  Tabs\tand\rreturns   stay\n\n  in words  ", kNew},
      {2, "SECRET.ZIP", pack(1995, 1, 1), 5, "Sysop", 0, 1, "not listed", kNew},
      {4, "PULLED1.ZIP", pack(1995, 1, 1), 5, "Sysop", 0, 0, "refused", kNew},
      {4, "PULLED2.ZIP", pack(1995, 1, 1), 5, "Sysop", 0, 2, "refused: only 1 lists", kNew},
      {5, "STRAY.ZIP", pack(1995, 1, 1), 5, "Sysop", 0, 1, "area 5 is not in the area list", kNew},
      {6, "DOOM.ZIP", pack(1994, 12, 10), 2'400'000, "Id Fan", 99999, 1, "First episode of the shareware version.",
       kOld},
      {6, "TETRIS.ZIP", pack(1990, 6, 6), 45000, "Block Stacker", 7, 1, "Falling blocks.", kNew},
      {7, "OLD.ZIP", pack(1980, 1, 1), 300, "Archivist", 0, 1, "One old file.", kOld},
  };

  const std::string all_files = dir_ / "ALLFILES.TXT";
  const std::string new_files = dir_ / "NEWFILES.TXT";
  // 1995-07-03 14:05:09 EDT, then 1995-12-24 23:59:30 MST.
  EXPECT_EQ(write(all_files, 0, 804794709, "EST5EDT"), StepOutcome::ok);
  EXPECT_EQ(read_file(all_files), expected_list("both_lists_all.expected"));
  EXPECT_EQ(areas_[0].file_count, 5);
  EXPECT_EQ(areas_[0].byte_total.decimal(), "5000124256");

  EXPECT_EQ(write(new_files, 3000, 819874770, "MST7MDT"), StepOutcome::ok);
  EXPECT_EQ(read_file(new_files), expected_list("both_lists_new.expected"));
  EXPECT_EQ(read_file(all_files), expected_list("both_lists_all.expected"));

  EXPECT_EQ(console_.str(), "get Filesdata for " + all_files + "\nget Filesdata for " + new_files + "\n");
  struct Counts {
    std::int32_t files;
    std::string bytes;
  };
  const std::vector<Counts> counts = {{2, "5000000099"}, {77, "7777"}, {0, "0"}, {0, "0"}, {1, "45000"}, {0, "0"}};
  for (std::size_t i = 0; i < areas_.size(); ++i) {
    EXPECT_EQ(areas_[i].file_count, counts[i].files) << areas_[i].name;
    EXPECT_EQ(areas_[i].byte_total.decimal(), counts[i].bytes) << areas_[i].name;
  }
  EXPECT_EQ(state_.current_area, nullptr);
  EXPECT_EQ(state_.totals.list_files, 3);
  EXPECT_EQ(state_.totals.grand_bytes.decimal(), "5000045099");
}

// No file listed: heading, two rules and a zero total. The header's A, B and C name the
// first area although it is not listed, and its D and E show what an earlier list left.
TEST_F(WriteFileList, ListWithoutFiles) {
  settings_.header = template_file("header", "[{A] [{B] [{C] {D {E\n");
  settings_.footer = template_file("footer", "[{A] [{B] [{C] {D {E\n");
  areas_ = {area("HIDDEN", "Not for callers", 42, 0)};
  state_.totals.area_files = 5;
  state_.totals.area_bytes = ByteTotal(99);
  state_.totals.list_files = 5;
  state_.totals.grand_bytes = ByteTotal(99);
  base_.files = {{42, "SECRET.ZIP", 0, 1, "", 0, 1, "", 1}};

  const std::string path = dir_ / "EMPTY.LST";
  EXPECT_EQ(write(path, 0, 804794709, "UTC0"), StepOutcome::ok);
  EXPECT_EQ(read_file(path), expected_list("no_files.expected"));
  EXPECT_EQ(base_.calls, (std::vector<std::string>{"FSYSOPEN C:\\Vellmar\\Files\\", "FSYSCLOSE"}));
}

// With no area at all, A, B and C of the header give blanks of their widths.
TEST_F(WriteFileList, EmptyAreaList) {
  settings_.header = template_file("header", "[{A] [{B] [{C] {D {E\n");
  const std::string path = dir_ / "EMPTY.LST";
  EXPECT_EQ(write(path, 0, 0, "GMT0BST"), StepOutcome::ok);
  EXPECT_EQ(read_file(path), expected_list("empty_area_list.expected"));
}

// The time line under the board's own TZ form, and under the system's zone rules for no
// TZ and every other form (a stand-in here, which gives the abbreviation it is asked
// with): the instant that the list was begun at, the zone's own abbreviation.
TEST_F(WriteFileList, TimeLineOfTheBoardsClock) {
  std::vector<std::int64_t> asked;
  system_zone_ = [&asked](std::int64_t t) {
    asked.push_back(t);
    platform::LocalTime local = platform::to_local_time(t, platform::TimeZoneRule{"CET", -1, ""});
    local.hour += 1;  // summer time, at the instants below
    local.zone_name = "CEST";
    return local;
  };
  struct Case {
    std::optional<std::string> tz;
    std::string line;
    bool system_rules;
  };
  const std::vector<Case> cases = {
      {std::nullopt, "        at 00 minutes after 03 o'clock (CEST)  Sunday, March 29 2026\r\n", true},
      {"Europe/Berlin", "        at 00 minutes after 03 o'clock (CEST)  Sunday, March 29 2026\r\n", true},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "        at 00 minutes after 03 o'clock (CEST)  Sunday, March 29 2026\r\n",
       true},
      {"EST5EDT", "        at 00 minutes after 21 o'clock (EDT)  Saturday, March 28 2026\r\n", false},
  };
  constexpr std::int64_t kAt = 1774746000;  // 2026-03-29 01:00:00 UTC
  const std::string path = dir_ / "LIST";
  for (const Case& c : cases) {
    asked.clear();
    EXPECT_EQ(write(path, 0, kAt, c.tz), StepOutcome::ok);
    const std::string list = read_file(path);
    const std::size_t last = list.rfind("\r\n", list.size() - 3) + 2;
    EXPECT_EQ(list.substr(last), c.line) << (c.tz ? *c.tz : "(no TZ)");
    EXPECT_EQ(asked, c.system_rules ? std::vector<std::int64_t>{kAt} : std::vector<std::int64_t>{});
  }
}

// The library calls for one area: the area check after list_first, the fresh check of
// every further file, the sizes fetched twice for the counters and once for the block.
TEST_F(WriteFileList, LibraryCallOrder) {
  areas_ = {area("ONE", "One area", 9, 1)};
  base_.files = {{9, "A.ZIP", 0, 10, "u", 1, 1, "a", 100}, {9, "B.ZIP", 0, 20, "u", 1, 0, "b", 100},
                 {10, "C.ZIP", 0, 30, "u", 1, 1, "c", 100}};
  EXPECT_EQ(write(dir_ / "LIST", 77), StepOutcome::ok);
  const std::vector<std::string> expected = {
      "FSYSOPEN C:\\Vellmar\\Files\\",
      "FSYSLISTFIRST 9 77",
      "FSYSGETFILEAREA",
      "FSYSGETFILEAREA",
      "FSYSGETLISTABLE",
      "FSYSGETFILESIZE",
      "FSYSGETFILESIZE",
      "FSYSGETFILENAME",
      "FSYSGETFILEDATE",
      "FSYSGETFILEDESCRIPTION",
      "FSYSGETUPLOADER",
      "FSYSGETTIMESDL",
      "FSYSGETFILESIZE",
      "FSYSLISTNEXT",
      "FSYSGETFILEAREA",
      "FSYSGETLISTABLE",
      "FSYSLISTNEXT",
      "FSYSGETFILEAREA",  // C.ZIP belongs to area 10: the loop ends
      "FSYSCLOSE",
  };
  EXPECT_EQ(base_.calls, expected);
  EXPECT_EQ(areas_[0].file_count, 1);
  EXPECT_EQ(areas_[0].byte_total.decimal(), "10");
}

TEST_F(WriteFileList, MissingTemplateLeavesItsSectionOut) {
  areas_ = {area("ONE", "One area", 9, 1), area("TWO", "Two area", 10, 1)};
  base_.files = {{9, "A.ZIP", 0, 10, "u", 1, 1, "a", 1}};
  settings_.area_header = template_file("AREAHDR", "<{B>\n");
  settings_.area_footer = dir_ / "MISSING.TPL";
  settings_.footer = dir_.path();  // a directory cannot be read as a template

  const std::string path = dir_ / "LIST";
  EXPECT_EQ(write(path, 0), StepOutcome::ok);
  // One footer message for the one area with files; the footer's message.
  EXPECT_EQ(console_.str(), "get Filesdata for " + path + "\ncan`t open file " + settings_.area_footer +
                                "\ncan`t open file " + settings_.footer + "\n");
  const std::string list = read_file(path);
  EXPECT_EQ(list.substr(0, 38), "<ONE" + std::string(22, ' ') + ">\r\nFile-Name");
  EXPECT_NE(list.find("Description : a\r\n\r\n\r\n\r\nFile-Area"), std::string::npos);
  EXPECT_NE(list.find("\r\n\r\n\r\n                   Allfiles-List"), std::string::npos);
}

// ---- Failures: the previous list stays as it was, and nothing else is left behind.

class WriteFileListFailure : public WriteFileList {
 protected:
  WriteFileListFailure() {
    list_path_ = dir_ / "ALLFILES.TXT";
    write_file(list_path_, kPreviousList);
    areas_ = {area("ONE", "One area", 9, 1), area("TWO", "Two area", 10, 1)};
    base_.files = {{9, "A.ZIP", 0, 10, "u", 1, 1, "a", 1}, {9, "B.ZIP", 0, 20, "u", 1, 1, "b", 1},
                   {10, "C.ZIP", 0, 30, "u", 1, 1, "c", 100}};
  }

  void expect_previous_list_kept() {
    EXPECT_EQ(read_file(list_path_), kPreviousList);
    EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"ALLFILES.TXT"});
  }

  static constexpr const char* kPreviousList = "previous list\r\n";
  std::string list_path_;
};

TEST_F(WriteFileListFailure, ListFileCannotBeCreated) {
  const std::string missing_dir = dir_ / "nowhere" + "/LIST.TXT";
  const std::string directory = dir_ / "ADIR";
  std::filesystem::create_directory(directory);
  for (const std::string& path : {missing_dir, directory}) {
    for (int open_result : {0, 1}) {  // also when the base would not open either
      console_.str("");
      base_.calls.clear();
      base_.open_result = open_result;
      EXPECT_EQ(write(path, 0), StepOutcome::failed) << path;
      EXPECT_EQ(console_.str(), "get Filesdata for " + path + "can`t open file " + path + "\n");
      EXPECT_TRUE(base_.calls.empty()) << "the base is not opened";
    }
  }
  std::filesystem::remove(directory);
  expect_previous_list_kept();
}

TEST_F(WriteFileListFailure, ReadOnlyDirectory) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  EXPECT_EQ(write(list_path_, 0), StepOutcome::failed);
  EXPECT_EQ(console_.str(), "get Filesdata for " + list_path_ + "can`t open file " + list_path_ + "\n");
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::owner_all);
  expect_previous_list_kept();
}

TEST_F(WriteFileListFailure, FileBaseCannotBeOpened) {
  base_.open_result = 1;
  EXPECT_EQ(write(list_path_, 0), StepOutcome::failed);
  EXPECT_EQ(console_.str(), "get Filesdata for " + list_path_ + "\ncan't open file base : C:\\Vellmar\\Files\\\n");
  EXPECT_EQ(base_.calls, std::vector<std::string>{"FSYSOPEN C:\\Vellmar\\Files\\"});
  expect_previous_list_kept();
}

TEST_F(WriteFileListFailure, FileBaseCannotBeRead) {
  // The first positioning call (list_first of area 9); the second (list_next after the
  // first file); the fourth (list_first of area 10, after a complete area).
  for (int failing : {1, 2, 4}) {
    console_.str("");
    base_ = FakeFileBase();
    base_.files = {{9, "A.ZIP", 0, 10, "u", 1, 1, "a", 1}, {9, "B.ZIP", 0, 20, "u", 1, 1, "b", 1},
                   {10, "C.ZIP", 0, 30, "u", 1, 1, "c", 100}};
    base_.failing_positioning_call = failing;
    EXPECT_EQ(write(list_path_, 0), StepOutcome::failed) << failing;
    EXPECT_EQ(console_.str(), "get Filesdata for " + list_path_ + "\ncan't read file base : C:\\Vellmar\\Files\\\n")
        << failing;
    ASSERT_FALSE(base_.calls.empty());
    EXPECT_EQ(base_.calls.back(), "FSYSCLOSE") << failing;
    expect_previous_list_kept();
  }
}

// A full disk, made with a file-size limit in a child process: the list fails midway
// (a list larger than the writer's buffer) or when it is completed (a small one).
TEST_F(WriteFileListFailure, ListFileCannotBeWritten) {
  for (int file_count : {20, 5000}) {
    base_.files.clear();
    for (int i = 0; i < file_count; ++i) {
      base_.files.push_back({9, "FILE" + std::to_string(i) + ".ZIP", 0, 1, "u", 0, 1, std::string(200, 'd'), 1});
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{512, 512};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
      const StepOutcome outcome = write(list_path_, 0);
      if (outcome != StepOutcome::failed) _exit(11);
      if (console_.str() != "get Filesdata for " + list_path_ + "\ncan`t write file " + list_path_ + "\n") _exit(12);
      if (base_.calls.back() != "FSYSCLOSE") _exit(13);
      // A large list stops at the first failed write instead of reading the whole base.
      if (file_count > 1000 && std::count(base_.calls.begin(), base_.calls.end(), "FSYSLISTNEXT") >= file_count) {
        _exit(14);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << file_count;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setrlimit, 11 outcome, 12 console, 13 close, 14 not stopped; " << file_count << " files";
    expect_previous_list_kept();
  }
}

}  // namespace

// ---- Both lists of a run from one read of the base.

// One run of the list writer on a board of its own.
struct Board {
  RunSettings settings;
  AreaList areas;
  std::vector<FakeFile> files;
};

// A further consumer of the walk (as the web site is one), recording what it is given:
// each area's files and whether they are new, in the order of delivery.
struct RecordingSite final : WalkConsumer {
  struct Part final : AreaPart {
    Part(RecordingSite& owner, const AreaRecord& listed) : site(owner), area(listed) {}
    void begin(bool has_files) override { text += "begin " + area.name + (has_files ? " files\n" : "\n"); }
    void any_file(bool) override {}
    void file(const FileBlockValues& file, bool newer) override {
      text += area.name + " " + std::string(file.name) + " " + std::to_string(file.size) + " " +
              std::string(file.description.substr(0, 20)) + (newer ? " new\n" : "\n");
    }
    void end() override { text += "end " + area.name + "\n"; }
    std::size_t held() const override { return text.size(); }
    bool deliver() override {
      site.told += text;
      text.clear();
      return true;
    }
    RecordingSite& site;
    const AreaRecord& area;
    std::string text;
  };
  std::unique_ptr<AreaPart> part(const AreaRecord& area, bool) override { return std::make_unique<Part>(*this, area); }
  bool stopped() const override { return false; }
  void walk_complete() override { told += "complete\n"; }
  std::string told;
};

struct RunResult {
  std::string all_list;
  std::string new_list;
  std::string console;
  std::vector<std::pair<std::int32_t, std::string>> counts;  // per area: files, bytes
  ListState state;
  std::vector<std::string> calls;
  StepOutcome outcome = StepOutcome::ok;
  std::string site_told;  // what the further consumer was given
};

// How a run reads its base: one reader; several, the calling thread delivering the
// areas (processors to spare); several delivering them themselves (no processor
// beside theirs).
struct Walkers {
  int readers;
  int processors;
};
constexpr Walkers kOneReader{1, 0};
constexpr Walkers kWalkers[] = {kOneReader, {3, 64}, {3, 3}};
std::string shown(const Walkers& walkers) {
  return std::to_string(walkers.readers) + " readers on " + std::to_string(walkers.processors) + " processors";
}

// Writes the board's two lists into `dir`, either each on its own, one after the other
// on one reader, or both in one run on `walkers`; a further consumer is in the walk of
// the all-files list, with the new-files list's cut-off.
RunResult run_lists(const Board& board, const TempDir& dir, bool together, Walkers walkers,
                    bool directories = false) {
  RunResult result;
  AreaList areas = board.areas;
  FakeFileBase base;
  base.files = board.files;
  std::ostringstream console;
  ListState state;
  std::int64_t clock = 804794709;
  ListContext context{board.settings, areas, state, base, console, [&clock] { return clock += 61; },
                      [] { return std::optional<std::string>(); }, walkers.readers};
  context.processors = walkers.processors;
  const std::string all_path = dir / "ALL.TXT";
  const std::string new_path = dir / "NEW.TXT";
  RecordingSite site;
  context.site = &site;
  context.site_newer_cutoff = 3000;
  context.site_directories = directories;
  if (together) {
    result.outcome = write_file_lists({{all_path, 0}, {new_path, 3000, ListKind::new_files}}, context);
  } else {
    result.outcome = write_file_lists({{all_path, 0}}, context);
    context.site = nullptr;
    if (result.outcome == StepOutcome::ok) {
      result.outcome = write_file_lists({{new_path, 3000, ListKind::new_files}}, context);
    }
  }
  result.site_told = site.told;
  result.all_list = read_file(all_path);
  result.new_list = read_file(new_path);
  result.console = console.str();
  for (const AreaRecord& area : areas) result.counts.emplace_back(area.file_count, area.byte_total.decimal());
  result.state = state;
  result.calls = base.calls;
  return result;
}

Board board_of_many_files(const TempDir& dir, bool last_area_listed, bool footer_missing,
                          bool new_files_frame = false) {
  Board board;
  board.settings.files_base = "C:\\Vellmar\\Files\\";
  board.settings.no_desc = "No description";
  const auto tpl = [&](const std::string& name, const std::string& text) {
    write_file(dir / name, text);
    return dir / name;
  };
  board.settings.header = tpl("HEADER", "{A {B {C counters {D {E\n");
  board.settings.area_header = tpl("AREAHDR", "== {A {B {D {E ==\n");
  board.settings.area_footer = footer_missing ? dir / "MISSING" : tpl("AREAFTR", "-- {D files, {E bytes\n");
  board.settings.footer = tpl("FOOTER", "[{A] {D {E\n");
  if (new_files_frame) {
    board.settings.new_header = tpl("NEWHEADER", "New since {F} ({G days): {A {B {D {E\n");
    board.settings.new_footer = tpl("NEWFOOTER", "[{A] {D {E of the last {g days\n");
  }
  board.areas = {area("ONE", "Small area", 1, 1), area("HIDDEN", "Not listed", 2, 0), area("BIG", "Big area", 3, 1),
                 area("EMPTY", "No files", 4, 1), area("OLD", "Old files only", 5, 1),
                 area("LAST", "Last area", 6, last_area_listed ? 1 : 0)};
  const auto add = [&](std::int32_t number, int count, std::uint32_t uploaded_step) {
    for (int i = 0; i < count; ++i) {
      board.files.push_back({number, "F" + std::to_string(number) + "_" + std::to_string(i) + ".ZIP",
                             pack(1990 + i % 30, 1 + i % 12, 1 + i % 28), 1000 + i, "Uploader", i % 7,
                             i % 9 == 0 ? 0 : 1, i % 5 == 0 ? "" : description_of_words(i % 40),
                             static_cast<std::uint32_t>(1000 + (i * uploaded_step) % 4000)});
    }
  };
  add(1, 30, 137);
  add(2, 10, 137);
  add(3, 5000, 71);  // more than a piece of a part: delivered in pieces
  add(5, 20, 0);     // uploaded 1000: never new
  board.files.push_back({5, "HIDDEN.NEW", 0, 1, "u", 0, 0, "new, not listed: the area's header and footer only", 5000});
  add(6, 40, 53);
  add(7, 5, 137);    // an area that the area file does not have
  return board;
}

/// Equal texts, or where they first differ (the texts are large).
void expect_same_bytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return;
  if (std::getenv("LISTS_TEST_DUMP")) {
    static int dumps = 0;
    ++dumps;
    write_file("/tmp/speed-actual" + std::to_string(dumps), actual);
    write_file("/tmp/speed-expected" + std::to_string(dumps), expected);
  }
  const auto at = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin());
  ADD_FAILURE() << "sizes " << actual.size() << " and " << expected.size() << ", first difference at " << at
                << ": \"" << actual.substr(at > 40 ? at - 40 : 0, 80) << "\" against \""
                << expected.substr(at > 40 ? at - 40 : 0, 80) << "\"";
}

// DESCLAYOUT KEEP reaches every way of writing a list: the all-files list, the
// new-files list made in its walk, and a list written on its own (here after the web
// site's walk of a run without an all-files list), with one reader and with several.
TEST(WriteFileLists, KeptLayoutInEveryList) {
  TempDir dir;
  RunSettings settings;
  settings.files_base = "C:\\Vellmar\\Files\\";
  settings.desc_layout = DescLayout::keep;
  const std::string art = "\xC9\xCD\xCD\xBB\n\xBA OK \xBA\n\xC8\xCD\xCD\xBC";
  const std::string kept = "Description : \xC9\xCD\xCD\xBB\r\n" + std::string(14, ' ') + "\xBA OK \xBA\r\n" +
                           std::string(14, ' ') + "\xC8\xCD\xCD\xBC\r\n\r\n";
  for (const int readers : {1, 3}) {
    for (const bool with_all_files : {true, false}) {
      AreaList areas = {area("ONE", "One area", 1, 1), area("TWO", "Two area", 2, 1)};
      FakeFileBase base;
      base.files = {{1, "OLD.ZIP", 0, 1, "u", 0, 1, art, 1000}, {2, "NEW.ZIP", 0, 1, "u", 0, 1, art, 5000}};
      std::ostringstream console;
      ListState state;
      ListContext context{settings, areas, state, base, console, [] { return std::int64_t{804794709}; },
                          [] { return std::optional<std::string>("UTC0"); }, readers};
      RecordingSite site;
      context.site = &site;
      context.site_newer_cutoff = 3000;
      std::vector<ListRequest> lists = {{dir / "NEW.TXT", 3000}};
      if (with_all_files) lists.insert(lists.begin(), {dir / "ALL.TXT", 0});
      ASSERT_EQ(write_file_lists(lists, context), StepOutcome::ok) << console.str();
      const std::string shown = std::to_string(readers) + (with_all_files ? " readers, both lists" : " readers, new");
      const std::string new_list = read_file(dir / "NEW.TXT");
      EXPECT_NE(new_list.find("NEW.ZIP"), std::string::npos) << shown;
      EXPECT_EQ(new_list.find("OLD.ZIP"), std::string::npos) << shown;
      EXPECT_NE(new_list.find(kept), std::string::npos) << shown;
      if (with_all_files) {
        const std::string all_list = read_file(dir / "ALL.TXT");
        EXPECT_NE(all_list.find(kept), std::string::npos) << shown;
        EXPECT_NE(all_list.find(kept, all_list.find(kept) + 1), std::string::npos) << shown;
      }
    }
  }
}

TEST(WriteFileLists, OneReadGivesWhatTwoListsAloneGive) {
  for (const bool last_area_listed : {false, true}) {     // true: the new list's header waits for the counters
    for (const bool footer_missing : {false, true}) {     // messages at their places
      for (const Walkers& walkers : kWalkers) {
        // With NEWHEADER and NEWFOOTER, the new list's header is its own and shows
        // the counters too.
        const bool own_frame = footer_missing == last_area_listed;
        SCOPED_TRACE("last area listed " + std::to_string(last_area_listed) + ", footer missing " +
                     std::to_string(footer_missing) + ", " + shown(walkers) + ", own frame " +
                     std::to_string(own_frame));
        TempDir dir;
        const Board board = board_of_many_files(dir, last_area_listed, footer_missing, own_frame);
        const RunResult alone = run_lists(board, dir, false, kOneReader);
        const std::size_t threads = test_threads::running_threads();
        const RunResult together = run_lists(board, dir, true, walkers);
        EXPECT_EQ(test_threads::running_threads_once(threads), threads)
            << "no thread is left once the lists are written";
        EXPECT_EQ(together.outcome, StepOutcome::ok);
        expect_same_bytes(together.all_list, alone.all_list);
        expect_same_bytes(together.new_list, alone.new_list);
        expect_same_bytes(together.console, alone.console);
        expect_same_bytes(together.site_told, alone.site_told);
        EXPECT_NE(alone.site_told.find(" new\n"), std::string::npos);
        // Told once that the walk is complete, after the last area.
        EXPECT_TRUE(together.site_told.ends_with("\ncomplete\n"));
        EXPECT_EQ(together.site_told.find("complete\n"), together.site_told.size() - 9);
        EXPECT_EQ(together.counts, alone.counts);
        EXPECT_EQ(together.state.current_area, nullptr);
        EXPECT_EQ(together.state.totals.area_files, alone.state.totals.area_files);
        EXPECT_EQ(together.state.totals.area_bytes, alone.state.totals.area_bytes);
        EXPECT_EQ(together.state.totals.list_files, alone.state.totals.list_files);
        EXPECT_EQ(together.state.totals.grand_bytes, alone.state.totals.grand_bytes);
        EXPECT_EQ(entries_of(dir.path()).count("ALL.TXT") + entries_of(dir.path()).count("NEW.TXT"), 2u);
        EXPECT_GT(alone.new_list.size(), 1000u);
        EXPECT_LT(alone.new_list.size(), alone.all_list.size());
        EXPECT_EQ(alone.new_list.starts_with("New since 01/01/1970} (0 days):     1 ONE"), own_frame);
      }
    }
  }
}

// Read once for both lists: the library marks the new-files cut-off, lists every file,
// and is asked of each listable file whether it is new (and, for the further consumer,
// its upload time, when the consumer asks for it its directory, and its whole name,
// description and download count where the cut ones may have been cut: a name or a
// description that fills its buffer, a count at the limit of 32 bits).
TEST(WriteFileLists, LibraryCallOrderOfBothLists) {
  const std::string name_filling_its_buffer(kFileNameBufferSize - 1, 'N');
  const std::string description_filling_its_buffer(kDescriptionBufferSize - 1, 'd');
  const std::int32_t most_downloads = std::numeric_limits<std::int32_t>::max();
  for (const bool directories : {false, true}) {
    SCOPED_TRACE(directories ? "with directories" : "without directories");
    TempDir dir;
    Board board;
    board.settings.files_base = "C:\\Vellmar\\Files\\";
    board.areas = {area("ONE", "One area", 9, 1)};
    board.files = {{9, "A.ZIP", 0, 10, "u", 1, 1, "a", 5000},
                   {9, "B.ZIP", 0, 20, "u", 1, 0, "b", 5000},
                   {9, "C.ZIP", 0, 30, "u", 1, 1, "c", 1000},
                   {9, name_filling_its_buffer, 0, 40, "u", 1, 1, "e", 1000},
                   {9, "F.ZIP", 0, 50, "u", 1, 1, description_filling_its_buffer, 1000},
                   {9, "G.ZIP", 0, 60, "u", most_downloads, 1, "g", 1000},
                   {10, "D.ZIP", 0, 40, "u", 1, 1, "d", 5000}};
    const RunResult result = run_lists(board, dir, true, kOneReader, directories);
    // The calls for a listed file; `whole` the whole values asked for (name,
    // description, downloads).
    const auto listed_file = [directories](std::array<bool, 3> whole) {
      std::vector<std::string> calls = {"FSYSGETLISTABLE", "FSYSISNEWER", "FSYSGETFILESIZE", "FSYSGETFILESIZE",
                                        "FSYSGETFILENAME"};
      if (whole[0]) calls.push_back("FSYSGETWHOLEFILENAME");
      calls.insert(calls.end(), {"FSYSGETFILEDATE", "FSYSGETFILEDESCRIPTION"});
      if (whole[1]) calls.push_back("FSYSGETWHOLEFILEDESCRIPTION");
      calls.insert(calls.end(), {"FSYSGETUPLOADER", "FSYSGETTIMESDL"});
      if (whole[2]) calls.push_back("FSYSGETWHOLETIMESDL");
      calls.push_back("FSYSGETUPLOADED");
      if (directories) calls.push_back("FSYSGETFILEDIRECTORY");
      calls.insert(calls.end(), {"FSYSGETFILESIZE", "FSYSLISTNEXT", "FSYSGETFILEAREA"});
      return calls;
    };
    std::vector<std::string> expected = {"FSYSOPEN C:\\Vellmar\\Files\\", "FSYSMARKNEWER 3000", "FSYSLISTFIRST 9 0",
                                         "FSYSGETFILEAREA", "FSYSGETFILEAREA"};
    const auto add = [&expected](const std::vector<std::string>& calls) {
      expected.insert(expected.end(), calls.begin(), calls.end());
    };
    add(listed_file({false, false, false}));                                           // A.ZIP
    add({"FSYSGETLISTABLE", "FSYSISNEWER", "FSYSLISTNEXT", "FSYSGETFILEAREA"});  // B.ZIP, hidden
    add(listed_file({false, false, false}));                                           // C.ZIP, old
    add(listed_file({true, false, false}));                                            // a name that fills its buffer
    add(listed_file({false, true, false}));                                            // a description likewise
    add(listed_file({false, false, true}));                                            // the most downloads of 32 bits
    expected.push_back("FSYSCLOSE");
    EXPECT_EQ(result.calls, expected);
    EXPECT_NE(result.all_list.find("C.ZIP"), std::string::npos);
    EXPECT_EQ(result.new_list.find("C.ZIP"), std::string::npos);
    EXPECT_NE(result.new_list.find("A.ZIP"), std::string::npos);
  }
}

// A second list that cannot be created fails as it would on its own, after the first
// is complete; a base that cannot be read ends the run before the second list begins.
TEST(WriteFileLists, FailuresAreThoseOfTheListsOneAfterTheOther) {
  TempDir dir;
  Board board = board_of_many_files(dir, true, true);
  board.settings.header.clear();
  for (const Walkers& walkers : kWalkers) {
    SCOPED_TRACE(shown(walkers));
    for (const std::string& new_path : {dir / "nowhere" + "/NEW.TXT", dir / "ADIR"}) {
      std::filesystem::create_directory(dir / "ADIR");
      AreaList areas = board.areas;
      FakeFileBase base;
      base.files = board.files;
      std::ostringstream console;
      ListState state;
      ListContext context{board.settings, areas, state, base, console, [] { return 0; },
                          [] { return std::optional<std::string>(); }, walkers.readers};
      context.processors = walkers.processors;
      EXPECT_EQ(write_file_lists({{dir / "ALL.TXT", 0}, {new_path, 3000}}, context), StepOutcome::failed);
      const RunResult alone = run_lists(board, dir, false, kOneReader);
      EXPECT_EQ(read_file(dir / "ALL.TXT"), alone.all_list);
      const std::string all_console = alone.console.substr(0, alone.console.find("get Filesdata for " + dir / "NEW.TXT"));
      EXPECT_EQ(console.str(), all_console + "get Filesdata for " + new_path + "can`t open file " + new_path + "\n");
      EXPECT_EQ(base.calls.back(), "FSYSCLOSE");
    }
    for (const int failing : {1, 40, 2000}) {
      AreaList areas = board.areas;
      FakeFileBase base;
      base.files = board.files;
      base.failing_positioning_call = failing;
      std::ostringstream console;
      ListState state;
      ListContext context{board.settings, areas, state, base, console, [] { return 0; },
                          [] { return std::optional<std::string>(); }, 1};
      RecordingSite site;  // never told that the walk is complete
      context.site = &site;
      context.site_newer_cutoff = 3000;
      write_file(dir / "NEW.TXT", "previous\r\n");
      EXPECT_EQ(write_file_lists({{dir / "ALL.TXT", 0}, {dir / "NEW.TXT", 3000}}, context),
                StepOutcome::failed);
      EXPECT_EQ(site.told.find("complete"), std::string::npos) << failing;
      EXPECT_EQ(console.str().find("NEW.TXT"), std::string::npos) << failing;
      EXPECT_NE(console.str().find("\ncan't read file base : C:\\Vellmar\\Files\\\n"), std::string::npos);
      EXPECT_EQ(read_file(dir / "NEW.TXT"), "previous\r\n");
    }
  }
}

// A joined walk in which the all-files list cannot be written (a file-size limit in a
// child process, between the sizes of the two lists) ends as the lists written one
// after the other end: the all-files list fails, its console shows that once, and both
// previous lists stay.
TEST(WriteFileLists, AnAllFilesListThatCannotBeWrittenEndsAsAlone) {
  TempDir dir;
  const Board board = board_of_many_files(dir, true, true);
  const RunResult whole = run_lists(board, dir, false, kOneReader);
  ASSERT_LT(whole.new_list.size(), whole.all_list.size());
  const auto limit = static_cast<rlim_t>((whole.new_list.size() + whole.all_list.size()) / 2);
  for (const Walkers& walkers : kWalkers) {
    write_file(dir / "ALL.TXT", "previous all\r\n");
    write_file(dir / "NEW.TXT", "previous new\r\n");
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit fsize{limit, limit};
      if (setrlimit(RLIMIT_FSIZE, &fsize) != 0) _exit(10);
      const RunResult alone = run_lists(board, dir, false, kOneReader);
      const RunResult together = run_lists(board, dir, true, walkers);
      if (alone.outcome != StepOutcome::failed || together.outcome != StepOutcome::failed) _exit(11);
      if (together.console != alone.console) _exit(12);
      if (together.console.find("can`t write file " + dir / "ALL.TXT") == std::string::npos) _exit(13);
      if (together.calls.back() != "FSYSCLOSE") _exit(14);
      if (together.all_list != "previous all\r\n" || together.new_list != "previous new\r\n") _exit(15);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << shown(walkers);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setrlimit, 11 outcome, 12 console, 13 message, 14 close, 15 lists; "
                                      << shown(walkers);
    EXPECT_EQ(entries_of(dir.path()).count("ALL.TXT") + entries_of(dir.path()).count("NEW.TXT"), 2u);
  }
}

// NEWHEADER and NEWFOOTER frame the new-files list alone, with F and G its cut-off day
// and NEWDAYS; each one left out gives the new-files list HEADER or FOOTER, as every
// list has without them. Elsewhere F and G are plain letters.
TEST(WriteFileLists, TheNewFilesListsOwnFrame) {
  TempDir dir;
  Board board;
  board.settings.files_base = "C:\\Vellmar\\Files\\";
  board.settings.new_days = 30;
  board.areas = {area("ONE", "One area", 1, 1)};
  board.files = {{1, "OLD.ZIP", 0, 1, "u", 0, 1, "old", 1000}, {1, "NEW.ZIP", 0, 1, "u", 0, 1, "new", 804000000}};
  const auto tpl = [&](const std::string& name, const std::string& text) {
    write_file(dir / name, text);
    return dir / name;
  };
  board.settings.header = tpl("HEADER", "All {F{G\n");
  board.settings.footer = tpl("FOOTER", "End {f\n");
  struct Case {
    bool new_header;
    bool new_footer;
  };
  // 804794709 is 07/03/1995 18:05:09 UTC; 30 days before, 06/03/1995.
  const std::uint32_t cutoff = 804794709 - 30 * 86400;
  for (const Case c : {Case{true, true}, Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(std::to_string(c.new_header) + std::to_string(c.new_footer));
    board.settings.new_header = c.new_header ? tpl("NEWHEADER", "New since {F ({G days), {{F {A\n") : "";
    board.settings.new_footer = c.new_footer ? tpl("NEWFOOTER", "Last {g days{d\n") : "";
    for (const bool joined : {true, false}) {
      AreaList areas = board.areas;
      FakeFileBase base;
      base.files = board.files;
      std::ostringstream console;
      ListState state;
      ListContext context{board.settings, areas, state, base, console, [] { return std::int64_t{804794709}; },
                          [] { return std::optional<std::string>("UTC0"); }, 2};
      std::vector<ListRequest> lists = {{dir / "NEW.TXT", cutoff, ListKind::new_files}};
      if (joined) lists.insert(lists.begin(), {dir / "ALL.TXT", 0});
      ASSERT_EQ(write_file_lists(lists, context), StepOutcome::ok) << console.str();
      const std::string new_list = read_file(dir / "NEW.TXT");
      EXPECT_TRUE(new_list.starts_with(c.new_header ? "New since 06/03/1995 (30 days), {F     1\r\n" : "All FG\r\n"))
          << new_list;
      EXPECT_NE(new_list.find(c.new_footer ? "\r\nLast 30 days        1\r\n" : "\r\nEnd f\r\n"), std::string::npos);
      EXPECT_EQ(new_list.find("OLD.ZIP"), std::string::npos);
      if (joined) {
        const std::string all_list = read_file(dir / "ALL.TXT");
        EXPECT_TRUE(all_list.starts_with("All FG\r\n"));
        EXPECT_NE(all_list.find("\r\nEnd f\r\n"), std::string::npos);
      }
    }
  }
}

// ---- The lists' ZIP copies.

struct ZipRun {
  StepOutcome outcome = StepOutcome::ok;
  std::string console;
};

/// Writes `lists` of the board with 3 readers, the site taking part when asked.
ZipRun run_with_zips(const Board& board, const std::vector<ListRequest>& lists, int zip_threads, bool site_too) {
  AreaList areas = board.areas;
  FakeFileBase base;
  base.files = board.files;
  std::ostringstream console;
  ListState state;
  ListContext context{board.settings, areas, state, base, console, [] { return std::int64_t{804794709}; },
                      [] { return std::optional<std::string>("EST5EDT"); }, 3};
  context.zip_threads = zip_threads;
  RecordingSite site;
  if (site_too) context.site = &site;
  context.site_newer_cutoff = 3000;
  ZipRun run;
  run.outcome = write_file_lists(lists, context);
  run.console = console.str();
  return run;
}

// Each list's ZIP copy holds the list as it was written, byte for byte, and a
// FILE_ID.DIZ that says which list of which day it is and what it holds, dated like
// the list: in the joined walk of both lists, in a list written on its own (after the
// web site's walk), on one thread or several.
TEST(WriteFileLists, ZipCopiesHoldTheListsAsWritten) {
  TempDir dir;
  Board board = board_of_many_files(dir, true, false);
  board.settings.all_files = dir / "ALL.TXT";
  board.settings.new_files = dir / "NEW.TXT";
  board.settings.new_days = 30;
  const ListRequest all{dir / "ALL.TXT", 0, ListKind::all_files, dir / "ALL.ZIP"};
  const ListRequest fresh{dir / "NEW.TXT", 3000, ListKind::new_files, dir / "NEW.ZIP"};
  // 1995-07-03 14:05:09 EDT; the cut-off 3000 is 12/31/1969 in that zone.
  const std::string all_diz = "ALL.TXT - all-files list of the board\r\nas of 07/03/1995: ";
  const std::string new_diz = "NEW.TXT - new-files list of the board\r\nas of 07/03/1995: ";
  for (const int zip_threads : {1, 4}) {
    for (const bool with_all_files : {true, false}) {
      SCOPED_TRACE(std::to_string(zip_threads) + " threads" + (with_all_files ? ", both lists" : ", new files"));
      std::vector<ListRequest> lists = {fresh};
      if (with_all_files) lists.insert(lists.begin(), all);
      const ZipRun run = run_with_zips(board, lists, zip_threads, !with_all_files);
      ASSERT_EQ(run.outcome, StepOutcome::ok) << run.console;
      for (const auto& [list, zip, diz] : {std::tuple{"ALL.TXT", "ALL.ZIP", all_diz}, std::tuple{"NEW.TXT", "NEW.ZIP", new_diz}}) {
        if (!with_all_files && std::string(list) == "ALL.TXT") continue;
        const auto members = test_files::zip_members(dir / zip);
        ASSERT_TRUE(members) << zip;
        ASSERT_EQ(members->size(), 2u);
        EXPECT_EQ((*members)[0].name, list);
        expect_same_bytes((*members)[0].bytes, read_file(dir / list));
        EXPECT_EQ((*members)[1].name, "FILE_ID.DIZ");
        EXPECT_EQ((*members)[1].bytes.substr(0, diz.size()), diz) << (*members)[1].bytes;
        EXPECT_EQ((*members)[0].mtime, 804780308) << "07/03/1995 14:05:08, as the list's time line";
      }
      std::filesystem::remove(dir / "ALL.ZIP");
    }
  }
  // What the list holds, as its summary counts it: three area rows and the total.
  const auto new_members = test_files::zip_members(dir / "NEW.ZIP");
  ASSERT_TRUE(new_members);
  EXPECT_EQ((*new_members)[1].bytes.substr(new_diz.size()), "2231 files in 3 areas\r\nnew since 12/31/1969 (30 days)\r\n");
  const std::string new_list = read_file(dir / "NEW.TXT");
  EXPECT_NE(new_list.find("\r\nSum" + std::string(53, ' ') + " - 2231 - "), std::string::npos);
  const std::string summary = new_list.substr(new_list.rfind("FCount"));
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 1 + 1 + 3 + 1 + 1 + 5);
}

// A ZIP copy that cannot be created stops its list as a list file that cannot be
// created does: the archive's path is named, and the old list and archive stay. In a
// run of both lists, the all-files list is complete first.
TEST(WriteFileLists, AZipCopyThatCannotBeCreatedStopsItsList) {
  TempDir dir;
  Board board = board_of_many_files(dir, true, false);
  board.settings.all_files = dir / "ALL.TXT";
  board.settings.new_files = dir / "NEW.TXT";
  struct Case {
    std::string what;
    std::string all_zip;
    std::string new_zip;
    std::string failing;  // the path named; empty: the all-files list is written
    bool all_written;
  };
  const std::vector<Case> cases = {
      {"all-files archive in a missing directory", dir / "nowhere/ALL.ZIP", "", dir / "nowhere/ALL.ZIP", false},
      {"all-files archive on its own list", dir / "ALL.TXT", "", dir / "ALL.TXT", false},
      {"all-files archive on the other list", dir / "NEW.TXT", "", dir / "NEW.TXT", false},
      {"new-files archive that is a directory", "", dir / "ADIR", dir / "ADIR", true},
  };
  std::filesystem::create_directory(dir / "ADIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir / "ALL.TXT", "previous all\r\n");
    write_file(dir / "NEW.TXT", "previous new\r\n");
    const ZipRun run = run_with_zips(board,
                                     {{dir / "ALL.TXT", 0, ListKind::all_files, c.all_zip},
                                      {dir / "NEW.TXT", 3000, ListKind::new_files, c.new_zip}},
                                     2, false);
    EXPECT_EQ(run.outcome, StepOutcome::failed);
    const std::string last = "get Filesdata for " + dir / (c.all_written ? "NEW.TXT" : "ALL.TXT") +
                             "can`t open file " + c.failing + "\n";
    EXPECT_TRUE(run.console.ends_with(last)) << run.console;
    EXPECT_EQ(read_file(dir / "NEW.TXT"), "previous new\r\n");
    EXPECT_EQ(read_file(dir / "ALL.TXT") == "previous all\r\n", !c.all_written);
    EXPECT_EQ(entries_of(dir.path()).count("ALL.ZIP"), 0u);
  }
}
