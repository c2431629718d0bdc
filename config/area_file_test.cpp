/*
 * Runs read_area_file on small files written for each test and compares the records, the console
 * text, the outcome and the optional report. Records are turned into text first, so expected and
 * actual lists are compared as strings. Most parsing rules sit in one table whose cases are each
 * read with and without a report. The program's operator new is replaced here, so that the last
 * test can make a chosen allocation fail and look at what the reader leaves behind.
 */
#include "config/area_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

// Allocation failure on demand: when the counter is n >= 0, the n-th following
// allocation (counted from 0) throws std::bad_alloc once. Left at -1 it never fails.
namespace {
std::atomic<long> allocations_before_failure{-1};
}  // namespace

// Counts down once per allocation while armed. Started at 2, it lets two allocations pass (2 to 1,
// 1 to 0); the third finds 0, stores -1 and throws. Storing -1 before the throw disarms it, so
// handlers and later code can allocate again.
void* operator new(std::size_t size) {
  const long left = allocations_before_failure.load();
  if (left >= 0) {
    allocations_before_failure.store(left - 1);
    if (left == 0) {
      throw std::bad_alloc();
    }
  }
  // malloc(0) may return null, which would look like a failure here, so an empty request asks for
  // one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
// Kept out of line so that the compiler does not pair the inlined free() with the
// operator new of a call site and warn about a mismatch that is none.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
// Both forms must end in free, since operator new above takes its memory from malloc.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

/// An area definition file with the given bytes.
class TempFile : public test_files::TempFile {
 public:
  explicit TempFile(const std::string& bytes) : test_files::TempFile("File_Areas", bytes) {}
};

// The defaults equal the values that the parser's pending record has before any line sets them.
struct Area {
  std::string name;
  std::string description;
  std::int32_t number = 0;
  std::int32_t listed = 1;
};

/// One record a line, so that a failure shows which field of which record differs.
std::string describe(const std::vector<Area>& areas) {
  std::ostringstream out;
  for (const Area& a : areas) {
    out << "[" << a.name << "|" << a.description << "|" << a.number << "|" << a.listed << "]\n";
  }
  return out.str();
}
// Goes through the same formatter as the expected records, so the two texts differ only where a
// field differs. The file count and byte total are left out; another test looks at them.
std::string describe(const AreaList& list) {
  std::vector<Area> areas;
  for (const AreaRecord& r : list) {
    areas.push_back({r.name, r.description, r.number, r.listed});
  }
  return describe(areas);
}

constexpr const char* kStart = "parsing area-file ... ";
// The line feed after the start message is printed only when the whole file was read, so it marks
// success.
const std::string kDone = std::string(kStart) + "\n";
const std::string kNestedBegin =
    std::string(kStart) + "Error in Area-Config-File.\nPlease check it and try again.\n";
// Unlike the message for a nested AREABEGIN, this one starts with a line feed; the two texts must
// not be merged.
const std::string kStrayEnd =
    std::string(kStart) + "\nError in Area-Config-File.\nPlease check it and try again.\n";

// The last two members default to a successful reading, so only the failing cases spell them out.
struct Case {
  const char* what;
  std::string file;
  std::vector<Area> areas;
  std::string console = kDone;
  StepOutcome outcome = StepOutcome::ok;
};

// The body must be empty or end with a line feed, or AREAEND would join its last line and close
// nothing.
std::string block(const std::string& body) { return "AREABEGIN\n" + body + "AREAEND\n"; }

TEST(ReadAreaFile, BuildsTheAreaList) {
  const std::string long_name(300, 'n');
  const std::string desc_1018 = "DESC " + std::string(1018, 'd');  // 1023 characters: one read
  // FLAGS 513 and 1536 contain 512 and so unlist the area, as does -1, which has all bits set;
  // "0x200" leaves it listed. In the long-line case the first read takes "DESC " and 1018
  // characters, so "NUMBER 7 and more" arrives as a line of its own and sets 7. In the next block
  // the rest starts with xyz, an unknown keyword, so its NUMBER 9 is ignored and 7 is carried
  // over.
  const std::vector<Case> cases = {
      {"one complete block",
       block("NAME games\nNUMBER 12\nAGE 0\nDESC Games and more\nSEC1 10\nFLAGS 0\nDLPATH c:\\dl\n"),
       {{"GAMES", "Games and more", 12, 1}}},
      {"CR LF line ends, comments and empty lines",
       "; areas\r\n\r\nAREABEGIN\r\nNAME Tools\r\n;NAME hidden\r\nNUMBER 3\r\n   \r\nAREAEND\r\n",
       {{"TOOLS", "", 3, 1}}},
      {"keywords in any case; the name upper case, the description in the file's case",
       "areabegin\nName Games and more\nnumber 5\ndesc MiXed Case\nAreaEnd\n",
       {{"GAMES", "MiXed Case", 5, 1}}},
      {"blanks before a keyword are allowed", "  AREABEGIN\n   NAME a\n  AREAEND\n", {{"A", "", 0, 1}}},
      {"a tab before a keyword or before the value makes a word that is ignored",
       block("NAME a\n\tNAME b\nNAME\tc\nNUMBER\t9\n"), {{"A", "", 0, 1}}},
      {"DESC words joined by single blanks", block("DESC   Spiele    und   mehr   \n"),
       {{"", "Spiele und mehr", 0, 1}}},
      {"DESC without text empties the description", block("DESC old\n") + block("DESC\n"),
       {{"", "old", 0, 1}, {"", "", 0, 1}}},
      {"FLAGS bit 512 decides listed",
       block("FLAGS 0\n") + block("FLAGS 1024\n") + block("FLAGS 512\n") + block("FLAGS 513\n") +
           block("FLAGS 0x200\n") + block("FLAGS -1\n") + block("FLAGS 1536\n"),
       {{"", "", 0, 1}, {"", "", 0, 1}, {"", "", 0, 0}, {"", "", 0, 0}, {"", "", 0, 1}, {"", "", 0, 0},
        {"", "", 0, 0}}},
      {"pending values are carried into later blocks",
       block("NAME first\nNUMBER 1\nDESC one\nFLAGS 512\n") + block("") + block("NUMBER 3\n"),
       {{"FIRST", "one", 1, 0}, {"FIRST", "one", 1, 0}, {"FIRST", "one", 3, 0}}},
      {"a NAME between blocks names the next block",
       block("NAME a\n") + "NAME between\nNUMBER 8\n" + block("DESC b\n") + block("NAME c\n"),
       {{"A", "", 0, 1}, {"BETWEEN", "b", 8, 1}, {"C", "b", 8, 1}}},
      {"a first block without the four lines takes the start values", block("AGE 3\n"), {{"", "", 0, 1}}},
      {"a block open at the end is dropped, earlier ones stay", block("NAME a\n") + "AREABEGIN\nNAME b\n",
       {{"A", "", 0, 1}}},
      {"a final AREAEND without line feed closes its block", "AREABEGIN\nNAME last\nAREAEND",
       {{"LAST", "", 0, 1}}},
      {"a final NUMBER without line feed keeps both digits", "NUMBER 14\nAREABEGIN\nAREAEND\nNUMBER 15",
       {{"", "", 14, 1}}},
      {"no completed block gives an empty list", "; nothing\nNAME x\nAREABEGIN\n", {}},
      {"an empty file gives an empty list", "", {}},
      {"two blocks with the same number give two records", block("NUMBER 4\nNAME a\n") + block("NAME b\n"),
       {{"A", "", 4, 1}, {"B", "", 4, 1}}},
      {"ignored keywords change nothing, inside a block or not",
       "AGE 1\nFLAGS2 512\nPASSWORD x\n" +
           block("SEC1 1\nSEC2 2\nFLAGS2 512\nWSEC1 1\nWSEC2 2\nWFLAGS1 512\nWFLAGS2 512\nSSEC1 1\n"
                 "SSEC2 2\nSFLAGS1 512\nSFLAGS2 512\nPASSWORD secret\nMAXAGE 30\nDLPATH d\nULPATH u\n"
                 "COSTPERK 5\nAGE 2\n") +
           "COSTPERK 9\n",
       {{"", "", 0, 1}}},
      {"unknown keywords change nothing", "FILESBASE x\n" + block("NAMES x\nAREA\n") + "NEWDAYS 3\n",
       {{"", "", 0, 1}}},
      {"NAME, NUMBER and FLAGS without a value word leave the pending value",
       block("NAME a\nNUMBER 5\nFLAGS 512\n") + block("NAME\nNUMBER   \nFLAGS\n"),
       {{"A", "", 5, 0}, {"A", "", 5, 0}}},
      {"only the first word of NAME counts", block("NAME Games and more\n"), {{"GAMES", "", 0, 1}}},
      {"NAME cut to 255 characters", block("NAME " + long_name + "\nNUMBER 2\n"),
       {{std::string(255, 'N'), "", 2, 1}}},
      {"DESC cut to 54 characters", block("DESC " + std::string(60, 'x') + "\nNUMBER 2\n"),
       {{"", std::string(54, 'x'), 2, 1}}},
      {"NUMBER beyond the range gives its end", block("NUMBER 3000000000\n") + block("NUMBER -3000000000\n"),
       {{"", "", 2147483647, 1}, {"", "", -2147483647 - 1, 1}}},
      {"a line of 1023 characters is one read, the next line is whole",
       block(desc_1018 + "\nNUMBER 7\n"), {{"", std::string(54, 'd'), 7, 1}}},
      {"a longer line comes in pieces, each a line of its own",
       block(desc_1018 + "NUMBER 7 and more\n") + block(desc_1018 + "xyz NUMBER 9\n"),
       {{"", std::string(54, 'd'), 7, 1}, {"", std::string(54, 'd'), 7, 1}}},
      {"Ctrl-Z ends the file", block("NAME a\n") + "\x1a" + block("NAME b\n"), {{"A", "", 0, 1}}},
      {"AREABEGIN inside a block", block("NAME a\n") + "AREABEGIN\nNAME b\nAREABEGIN\nAREAEND\n", {},
       kNestedBegin, StepOutcome::failed},
      {"AREAEND before any AREABEGIN", "NAME a\nAREAEND\n" + block("NAME b\n"), {}, kStrayEnd,
       StepOutcome::failed},
      {"AREAEND after a closed block", block("NAME a\n") + "AREAEND\n", {}, kStrayEnd,
       StepOutcome::failed},
  };
  for (const Case& c : cases) {
    TempFile file(c.file);
    // A caller that asks for a report gets the same reading and the same messages.
    for (const bool with_report : {false, true}) {
      // Fresh for each reading, because read_area_file appends to the list it is given.
      AreaList areas;
      std::ostringstream console;
      AreaFileReport report;
      EXPECT_EQ(read_area_file(file.path(), areas, console, with_report ? &report : nullptr), c.outcome) << c.what;
      EXPECT_EQ(console.str(), c.console) << c.what;
      // The failing cases expect no records, even where a block was completed before the error.
      EXPECT_EQ(describe(areas), describe(c.areas)) << c.what;
    }
  }
}

TEST(ReadAreaFile, ReportsLinesAndWhereEachBlockTookItsValues) {
  // The numbers at the right are the line numbers that the expectations below rely on; inserting a
  // line shifts all that follow.
  TempFile file(
      "NAME outside\n"                                           // 1
      "AREABEGIN\n NAME Games and more\n NUMBER 7\n"              // 2-4
      " DESC " + std::string(60, 'd') + "\n FLAGS 512\n\tNUMBER 8\nAREAEND\n"  // 5-8
      "AREABEGIN\n NUMBER\n NUMBER 9\nAREAEND\n"                 // 9-12
      "AREABEGIN\n NAME last\n");                                 // 13-14
  AreaList areas;
  std::ostringstream console;
  AreaFileReport report;
  ASSERT_EQ(read_area_file(file.path(), areas, console, &report), StepOutcome::ok);
  EXPECT_TRUE(report.opened);
  EXPECT_EQ(report.error_line, 0u);
  // The report holds copies of the completed records, which must match those handed to the caller.
  EXPECT_EQ(describe(report.areas), describe(areas));

  // One more than the two records: the block left open is noted but yields no area.
  ASSERT_EQ(report.blocks.size(), 3u);
  using Lines = std::array<std::size_t, kAreaValueCount>;  // name, number, description, flags
  EXPECT_EQ(report.blocks[0].begin_line, 2u);
  EXPECT_EQ(report.blocks[0].end_line, 8u);
  EXPECT_EQ(report.blocks[0].value_line, (Lines{3, 4, 5, 6}));
  EXPECT_EQ(report.blocks[1].begin_line, 9u);
  EXPECT_EQ(report.blocks[1].value_line, (Lines{3, 11, 5, 6}));  // all but NUMBER inherited
  EXPECT_EQ(report.blocks[2].begin_line, 13u);
  EXPECT_EQ(report.blocks[2].end_line, 0u);  // left open
  EXPECT_EQ(report.blocks[2].value_line, (Lines{14, 11, 5, 6}));

  struct Expected {
    std::size_t line_number;
    int keyword_index;
    bool changed_nothing;
    std::string unused_words;
    bool cut;
  };
  const std::vector<Expected> expected = {
      {1, 1, false, "", false},  {2, 0, false, "", false}, {3, 1, false, "and more", false},
      {4, 2, false, "", false},  {5, 4, false, "", true},  {6, 7, false, "", false},
      {7, -1, false, "", false}, {8, 22, false, "", false}, {9, 0, false, "", false},
      {10, 2, true, "", false},  {11, 2, false, "", false}, {12, 22, false, "", false},
      {13, 0, false, "", false}, {14, 1, false, "", false},
  };
  // Fatal, since the loop indexes both lists by the same position.
  ASSERT_EQ(report.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const AreaLineNote& note = report.lines[i];
    EXPECT_EQ(note.line.line_number, expected[i].line_number) << i;
    EXPECT_EQ(note.keyword_index, expected[i].keyword_index) << i;
    EXPECT_EQ(note.changed_nothing, expected[i].changed_nothing) << i;
    EXPECT_EQ(note.unused_words, expected[i].unused_words) << i;
    EXPECT_EQ(note.cut, expected[i].cut) << i;
  }
}

TEST(ReadAreaFile, ReportsTheLineThatStoppedTheReading) {
  struct Stop {
    std::string file;
    std::size_t error_line;
    std::size_t areas;
  };
  for (const Stop& stop : std::vector<Stop>{
           {"AREABEGIN\nAREAEND\nAREABEGIN\n\nAREABEGIN\n", 5, 1},
           {"AREABEGIN\nAREAEND\nAREAEND\n", 3, 1},
       }) {
    TempFile file(stop.file);
    AreaList areas;
    std::ostringstream console;
    AreaFileReport report;
    EXPECT_EQ(read_area_file(file.path(), areas, console, &report), StepOutcome::failed);
    EXPECT_EQ(report.error_line, stop.error_line) << stop.file;
    EXPECT_EQ(report.areas.size(), stop.areas) << stop.file;
    // The completed block shows up in the report only; the caller's list gets nothing after an
    // error.
    EXPECT_TRUE(areas.empty());
  }
}

TEST(ReadAreaFile, AMissingFileIsReportedWithItsPath) {
  // The directory is missing too, so opening must fail, and the message has to repeat the path
  // unchanged.
  const std::string path =
      (std::filesystem::path(testing::TempDir()) / "no_such_dir_zentrova" / "File_Areas").string();
  AreaList areas;
  std::ostringstream console;
  EXPECT_EQ(read_area_file(path, areas, console), StepOutcome::failed);
  EXPECT_EQ(console.str(), std::string(kStart) + "can't open area-file : " + path + "\n");
  EXPECT_TRUE(areas.empty());
}

// A FIFO is no area file: without a writer it reads as empty, which would give lists
// of no files. It is refused as a file that cannot be opened, and not waited on.
TEST(ReadAreaFile, AFifoIsRefusedLikeAFileThatCannotBeOpened) {
  const test_files::TempFile file("File_Areas", "");
  // mkfifo fails when the name exists, so the FIFO gets a name beside the temporary file instead
  // of its own.
  const std::string path = file.path() + ".fifo";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  AreaList areas;
  std::ostringstream console;
  AreaFileReport report;
  EXPECT_EQ(read_area_file(path, areas, console, &report), StepOutcome::failed);
  EXPECT_EQ(console.str(), std::string(kStart) + "can't open area-file : " + path + "\n");
  // The refusal comes before the report is marked as opened, so a caller can tell it from an error
  // inside the file.
  EXPECT_FALSE(report.opened);
  EXPECT_TRUE(areas.empty());
}

// The reader sets only name, number, description and listed; the counts must still be zero when
// the record is handed on.
TEST(ReadAreaFile, RecordsStartWithoutCounts) {
  TempFile file(block("NAME a\n"));
  AreaList areas;
  std::ostringstream console;
  ASSERT_EQ(read_area_file(file.path(), areas, console), StepOutcome::ok);
  ASSERT_EQ(areas.size(), 1u);
  EXPECT_EQ(areas[0].file_count, 0);
  EXPECT_EQ(areas[0].byte_total.decimal(), "0");
}

/// A console that writes into a fixed buffer: a stream that has to grow would itself
/// fail under the injected allocation failure and swallow the message.
class FixedConsole : public std::streambuf {
 public:
  // The whole array is the put area. overflow() is not overridden, so text beyond 512 characters
  // makes the stream fail instead of allocating.
  FixedConsole() { setp(buffer_.data(), buffer_.data() + buffer_.size()); }
  // Builds a string and so may allocate; call it only once the failure counter is back at -1.
  std::string text() const { return std::string(pbase(), pptr()); }

 private:
  std::array<char, 512> buffer_{};
};

// Repeats the same reading with allocation 0 failing, then 1, then 2 and so on, until a run
// finishes without reaching its failing allocation. By then each allocation of a successful
// reading has failed once.
TEST(ReadAreaFile, RunningOutOfMemoryEndsWithOneLineAndLeavesTheListAlone) {
  std::string text;
  // Twenty records make the parser's list grow several times, so failures also hit while it
  // already holds records.
  for (int i = 0; i < 20; ++i) {
    text += block("NAME area" + std::to_string(i) + "\nNUMBER " + std::to_string(i) +
                  "\nDESC the description of a file area\n");
  }
  TempFile file(text);
  const std::string out_of_memory = std::string(kStart) + "\nnot enough memory for the area list\n";

  int failed_with_message = 0;
  for (long failing_allocation = 0;; ++failing_allocation) {
    AreaList areas;
    FixedConsole buffer;
    std::ostream console(&buffer);
    // Armed as the last step before the call, so that setting up the list and the console does not
    // use up the count.
    allocations_before_failure.store(failing_allocation);
    const StepOutcome outcome = read_area_file(file.path(), areas, console);
    // The counter drops below 0 only by throwing. Armed with 5 and followed by three allocations
    // it stands at 2, which means that nothing was injected. It has to be read before the reset
    // below.
    const bool failure_injected = allocations_before_failure.load() < 0;
    // Without this reset, a count left over would go off later, in the assertions or in the next
    // round's setup.
    allocations_before_failure.store(-1);
    if (!failure_injected) {
      EXPECT_EQ(outcome, StepOutcome::ok);
      EXPECT_EQ(areas.size(), 20u);
      break;
    }
    // Each injected failure must show in the outcome; one swallowed on the way could pass off a
    // shortened list as complete.
    EXPECT_NE(outcome, StepOutcome::ok) << "allocation " << failing_allocation;
    // Holds even when the failing allocation is the final reserve on the caller's list, since
    // nothing has been moved into it by then.
    EXPECT_TRUE(areas.empty()) << "allocation " << failing_allocation;
    // Out of memory while reading, or already while opening the file.
    if (buffer.text() == out_of_memory) {
      ++failed_with_message;
    } else {
      EXPECT_EQ(buffer.text(), std::string(kStart) + "can't open area-file : " + file.path() + "\n")
          << "allocation " << failing_allocation;
    }
  }
  // Guards the loop itself: if every failure had hit while opening the file, the handler for
  // running out of memory during parsing would have gone untested.
  EXPECT_GT(failed_with_message, 0);
}

}  // namespace
