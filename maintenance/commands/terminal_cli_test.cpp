// What `filebase` shows of the base's texts on a terminal, with the terminal faked:
// the program run in this process with the facts of its streams given.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "maintenance/commands/filebase_program.h"
#include "maintenance/testing/test_support.h"

namespace {

struct InProcessRun {
  int status;
  std::string out;
  std::string err;
};

InProcessRun run_in_process(const std::vector<std::string>& arguments, const Terminals& terminals) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = run_filebase(arguments, out, err, terminals);
  return {status, out.str(), err.str()};
}

// The flags say in turn whether standard output is a terminal, whether standard error is one, and
// whether the terminal shows UTF-8. kPiped sets none.
constexpr Terminals kPiped{};
constexpr Terminals kUtf8Terminal{true, true, true};
constexpr Terminals kOtherTerminal{true, true, false};

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tables must exist before the row is inserted. The row goes in by SQL, with CAST for the
    // bytes from 0x80 up, because SQLite's char(155) would store the two bytes C2 9B and not the
    // single byte 9B.
    ASSERT_EQ(run_in_process({"init", base(), "--quiet"}, kPiped).status, 0);
    // A caller's name that sets the terminal's title, an uploader ending in CSI
    // (byte 0x9B) and a description that clears the screen, with U+009B in UTF-8.
    execute_sql(base() + "/filebase.db",
                "INSERT INTO files (area, name, size, file_date, uploaded, uploader, description) VALUES (1, 'T' || "
                "char(27) || ']0;X' || char(7) || '.ZIP', 1, '2001-01-01', 0, CAST(X'4A9B' AS TEXT), 'clear' || "
                "char(27) || '[2J' || char(10) || 'csi ' || CAST(X'C29B' AS TEXT) || '6n')");
  }
  std::string base() const { return dir_ / "base"; }

  TempDir dir_;
};

TEST_F(TerminalTest, ListShowsControlsEscapedOnATerminalOnly) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    Terminals terminals;
    std::vector<std::string> shown;  // name, uploader, the description's two lines, as shown
  };
  // Piped output and --raw keep every byte, whatever the code page. A terminal without UTF-8 gets
  // control bytes below 0x20 escaped and 0x9B as it is. On a UTF-8 terminal the code page decides:
  // 437 has signs for 0x1B, 0x07 and 0x9B, while 1252 has one for 0x9B only. Read as UTF-8, a lone
  // 0x9B is malformed and C2 9B is a control character, so both are escaped. The literals are
  // split before "6n" because a \x escape would take the 6 as a further hexadecimal digit.
  const Case cases[] = {
      {"piped", {}, kPiped, {"T\x1b]0;X\x07.ZIP", "J\x9b", "clear\x1b[2J\n", "csi \xc2\x9b" "6n"}},
      {"piped, any code page", {"--codepage", "1252"}, kPiped, {"T\x1b]0;X\x07.ZIP", "J\x9b", "clear\x1b[2J\n",
       "csi \xc2\x9b" "6n"}},
      {"a terminal that is not UTF-8", {}, kOtherTerminal, {"T\\x1b]0;X\\x07.ZIP", "J\x9b", "clear\\x1b[2J\n",
       "csi \xc2\x9b" "6n"}},
      {"UTF-8, code page 437", {}, kUtf8Terminal, {"T\u2190]0;X\u2022.ZIP", "J\u00a2", "clear\u2190[2J\n",
       "csi \u252c\u00a2" "6n"}},
      {"UTF-8, code page 1252", {"--codepage", "1252"}, kUtf8Terminal, {"T\\x1b]0;X\\x07.ZIP", "J\u203a",
       "clear\\x1b[2J\n", "csi \u00c2\u203a" "6n"}},
      {"UTF-8, texts in UTF-8", {"--codepage=UTF-8"}, kUtf8Terminal, {"T\\x1b]0;X\\x07.ZIP", "J\\x9b",
       "clear\\x1b[2J\n", "csi \\xc2\\x9b" "6n"}},
      {"the bytes asked for", {"--raw", "--codepage", "utf8"}, kUtf8Terminal, {"T\x1b]0;X\x07.ZIP", "J\x9b",
       "clear\x1b[2J\n", "csi \xc2\x9b" "6n"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {"list", base()};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const InProcessRun run = run_in_process(arguments, c.terminals);
    EXPECT_EQ(run.status, 0) << c.what << run.err;
    // Each piece is sought by itself, so the test does not depend on the columns and indents that
    // list puts around them.
    for (const std::string& shown : c.shown) {
      // PrintToString escapes the control bytes, so a failure message does not send them to the
      // terminal of whoever runs the test.
      EXPECT_NE(run.out.find(shown), std::string::npos) << c.what << ": " << testing::PrintToString(shown) << " in\n"
                                                       << testing::PrintToString(run.out);
    }
  }
}

// What export writes is a FILES.BBS: on a terminal its line ends stay, its texts'
// controls do not.
TEST_F(TerminalTest, ExportOnATerminalKeepsItsLineEnds) {
  // The line feed inside the description becomes a CR LF and a "+" that opens the continuation
  // line. In the terminal run below, those line ends stay as bytes while 0x1B and 0x07 are
  // escaped.
  const InProcessRun piped = run_in_process({"export", base(), "1"}, kPiped);
  EXPECT_EQ(piped.out, "T\x1b]0;X\x07.ZIP  [   0] 2001-01-01 clear\x1b[2J\r\n+csi \xc2\x9b" "6n\r\n");
  const InProcessRun shown = run_in_process({"export", base(), "1"}, kOtherTerminal);
  EXPECT_EQ(shown.out, "T\\x1b]0;X\\x07.ZIP  [   0] 2001-01-01 clear\\x1b[2J\r\n+csi \xc2\x9b" "6n\r\n");
}

TEST_F(TerminalTest, WarningsOnATerminalShowControlsEscaped) {
  const std::string area = dir_ / "area";
  std::filesystem::create_directories(area);
  write_bytes(area + "/FILES.BBS", "GONE\x1b[2J\x9b.ZIP gone\r\n");
  const std::string warning = ": no such file, skipped\n";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    Terminals terminals;
    std::string name;
  };
  // Warnings go to standard error, so the second flag decides: with standard output alone a
  // terminal the name keeps its bytes.
  const Case cases[] = {
      {"piped", {}, kPiped, "GONE\x1b[2J\x9b.ZIP"},
      {"standard output alone a terminal", {}, Terminals{true, false, true}, "GONE\x1b[2J\x9b.ZIP"},
      {"a terminal that is not UTF-8", {}, kOtherTerminal, "GONE\\x1b[2J\x9b.ZIP"},
      {"UTF-8, code page 437", {}, kUtf8Terminal, "GONE\u2190[2J\u00a2.ZIP"},
      {"UTF-8, texts in UTF-8", {"--codepage", "utf-8"}, kUtf8Terminal, "GONE\\x1b[2J\\x9b.ZIP"},
      {"the bytes asked for", {"--raw"}, kUtf8Terminal, "GONE\x1b[2J\x9b.ZIP"},
  };
  int area_number = 10;
  for (const Case& c : cases) {
    // Each into an area of its own: a quiet import does not repeat what the last
    // import of the directory into the area told.
    std::vector<std::string> arguments = {"import", base(), std::to_string(++area_number), area, "--quiet"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const InProcessRun run = run_in_process(arguments, c.terminals);
    // A listed file that is missing is a warning only; the import still succeeds.
    EXPECT_EQ(run.status, 0) << c.what << run.err;
    EXPECT_EQ(run.err, "filebase: warning: " + area + "/FILES.BBS:1: " + c.name + warning) << c.what;
  }
}

TEST_F(TerminalTest, ACodePageThatIsNoneIsAUsageError) {
  // "UTF-8x" shows that a valid beginning is not enough, and "" that an empty value is refused
  // like any other.
  for (const char* page : {"65001", "UTF-8x", "1251", "-1", ""}) {
    const InProcessRun run = run_in_process({"list", base(), "--codepage", page}, kUtf8Terminal);
    EXPECT_EQ(run.status, 2) << page;
    EXPECT_EQ(run.err, std::string("filebase: list: --codepage takes 437, 850, 866, 1252 or UTF-8, not '") + page +
                           "' (see 'filebase list --help')\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
