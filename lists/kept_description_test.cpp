/*
 * Checks the kept layout of descriptions in two ways: with a table of small texts and their exact
 * expected output, and with description files read from the source tree. Each table case runs
 * through both entry points, the one that returns a string with line feeds and the one that writes
 * in place with CR LF. The in-place output is turned back to line feeds, so one expected text
 * serves both. The file tests first bring their input into stored form, then compare the result
 * with the drawn lines or, for one over-long line, with the rules for wrapped lines.
 */
#include "lists/kept_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Fourteen is the length of "Description : "; of the list's 79 columns it leaves 65 for text, the
// width on which the wrapping cases turn.
const std::string kIndent(14, ' ');  // under the description column

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

/// The layout as the list writer has it: written in place with CR LF, into room of
/// exactly the size given (so that the sanitizers see any overrun), and given back
/// with line feeds.
std::string kept_in_place(const std::string& description, const std::string& no_desc) {
  std::vector<char> room(kept_description_size(description, no_desc, "\r\n"));
  const std::size_t size = keep_description_to(description, no_desc, "\r\n", room.data());
  // The size computed beforehand must equal the bytes written, not merely be enough for them.
  EXPECT_EQ(size, room.size());
  std::string text;
  for (std::size_t i = 0; i < std::min(size, room.size()); ++i) {
    // Only a CR directly before a line feed is dropped; a lone CR belongs to the text and must
    // survive for the "a\rb" case to compare equal.
    if (room[i] == '\r' && i + 1 < size && room[i + 1] == '\n') continue;
    text += room[i];
  }
  return text;
}

struct KeepCase {
  const char* what;
  std::string description;
  std::string no_desc;
  std::string expected;
};

TEST(KeepDescription, Table) {
  const std::string box_top = "\xC9" + repeat('\xCD', 30) + "\xBB";
  const std::string box_middle = "\xBA  NEWTOOL 1.0 - a utility  \xB0\xB1\xB2\xDB \xBA";
  const std::string box_bottom = "\xC8" + repeat('\xCD', 30) + "\xBC";
  // 30 + 1 + 34 columns fill a line exactly. One more "b" makes 66, and the break at the blank
  // then leaves lines of 30 and 35.
  const std::string words65 = repeat('a', 30) + " " + repeat('b', 34);  // 65 columns
  // A traced example is the case of "word", 63 y, "z" and 70 w. "word" and the y's would need 4 +
  // 1 + 63 = 68 columns, so the first break follows "word". The y's with " z" fill 65 exactly, and
  // the w's, having no blank, are cut into 65 and 5. In the tab case "ab" ends at column 2, so the
  // tab becomes six blanks; stops count from the start of the stored line, not from the list's
  // left edge.
  const std::vector<KeepCase> cases = {
      {"one short line", "Small tool for DOS", "", "Small tool for DOS"},
      {"each stored line a line of its own, indent and runs of blanks kept",
       "  MAZE RUNNER 1.0\nFind   the way out.", "", "  MAZE RUNNER 1.0\n" + kIndent + "Find   the way out."},
      {"a box in code page 437, byte for byte", box_top + "\n" + box_middle + "\n" + box_bottom, "",
       box_top + "\n" + kIndent + box_middle + "\n" + kIndent + box_bottom},
      {"an empty line inside stays, without blanks; those at the end go", "Tool\n\nby Joe\n\n   \n\t\n", "",
       "Tool\n\n" + kIndent + "by Joe"},
      {"a line of blanks inside shows as an empty line; trailing blanks go", "Tool   \n     \nby Joe  ", "",
       "Tool\n\n" + kIndent + "by Joe"},
      {"an empty line at the start stays", "\nTool", "", "\n" + kIndent + "Tool"},
      {"an empty description gives the NODESC text", "", "No description", "No description"},
      {"nothing to show gives the empty text", "", "", ""},
      {"blanks and line feeds only give the empty text, not NODESC", " \n \n", "No description", ""},
      {"tabs become blanks up to the stored line's stops of 8", "ab\tc\n\td", "",
       "ab      c\n" + kIndent + "        d"},
      {"65 columns fit", words65, "", words65},
      {"66 columns break at the last blank, the blanks there dropped", words65 + "b", "",
       repeat('a', 30) + "\n" + kIndent + repeat('b', 35)},
      {"the break takes the last blank within 66 columns", repeat('a', 59) + " bcdef  ghij", "",
       repeat('a', 59) + " bcdef\n" + kIndent + "ghij"},
      {"a blank right after 65 columns is a break", repeat('a', 65) + "   tail", "",
       repeat('a', 65) + "\n" + kIndent + "tail"},
      {"trailing blanks beyond 65 columns leave no line", repeat('a', 60) + repeat(' ', 20), "", repeat('a', 60)},
      {"no blank: cut after 65 columns, the rest on the next line", repeat('x', 150), "",
       repeat('x', 65) + "\n" + kIndent + repeat('x', 65) + "\n" + kIndent + repeat('x', 20)},
      {"blanks of the indent are no break", "    " + repeat('x', 70), "",
       "    " + repeat('x', 61) + "\n" + kIndent + repeat('x', 9)},
      {"the rest of a long line goes on under the description column, wrapped the same way",
       "word " + repeat('y', 63) + " z " + repeat('w', 70), "",
       "word\n" + kIndent + repeat('y', 63) + " z\n" + kIndent + repeat('w', 65) + "\n" + kIndent + "wwwww"},
      {"a long NODESC text wraps too", "", repeat('n', 40) + " " + repeat('m', 40), repeat('n', 40) + "\n" +
                                                                                        kIndent + repeat('m', 40)},
      {"carriage returns and other bytes stay", "a\rb\x01\xFF", "", "a\rb\x01\xFF"},
      // In UTF-8 a character is a column: 65 box characters (195 bytes) fit, the 66th breaks.
      {"UTF-8 art: a character is a column", repeat('-', 1) + [] {
         std::string s;
         // With the hyphen before them, these 64 characters of three bytes make 65 columns in 193
         // bytes, so a width counted in bytes would wrap the line.
         for (int i = 0; i < 64; ++i) s += "\xE2\x94\x80";
         return s;
       }(),
       "", repeat('-', 1) + [] {
         std::string s;
         for (int i = 0; i < 64; ++i) s += "\xE2\x94\x80";
         return s;
       }()},
      {"UTF-8: cut between characters, never inside one", [] {
         std::string s;
         for (int i = 0; i < 70; ++i) s += "\xE2\x96\x88";
         return s;
       }(),
       "", [] {
         std::string s;
         // The first line takes 65 whole characters, 195 bytes, and the other 5 go to the next. A
         // cut after 65 bytes would fall inside the 22nd character.
         for (int i = 0; i < 65; ++i) s += "\xE2\x96\x88";
         s += "\n" + kIndent;
         for (int i = 0; i < 5; ++i) s += "\xE2\x96\x88";
         return s;
       }()},
      {"not UTF-8: a byte is a column", repeat('\xE2', 66), "", repeat('\xE2', 65) + "\n" + kIndent + "\xE2"},
  };
  for (const KeepCase& c : cases) {
    EXPECT_EQ(keep_description(c.description, c.no_desc), c.expected) << c.what;
    EXPECT_EQ(kept_in_place(c.description, c.no_desc), c.expected) << c.what;
  }
}

std::string source_file(const std::string& relative) {
  const char* source = std::getenv("ZENTROVA_SOURCE_DIR");
  // An ASSERT macro cannot be used in a function that returns a value, so the run goes on after a
  // failure here and the next line handles null again.
  EXPECT_NE(source, nullptr) << "ZENTROVA_SOURCE_DIR names the source tree (ctest sets it)";
  std::ifstream in(std::string(source != nullptr ? source : ".") + "/" + relative, std::ios::binary);
  // A file that cannot be opened gives an empty text and so no lines, which the tests catch by
  // asserting on the lines before they use them.
  EXPECT_TRUE(in.good()) << relative;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// A FILE_ID.DIZ as a file base stores it: without carriage returns, its lines without
/// trailing blanks, without empty lines at either end.
std::vector<std::string> stored_lines(const std::string& diz) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(diz);
  while (std::getline(in, line)) {
    // Carriage returns go first: one at the end of the line would hide the blanks before it from
    // the next step.
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
    // For a line of blanks only, the search gives npos, and npos + 1 wraps to 0, so the whole line
    // is erased. Tabs are not blanks here and stay for the layout to deal with.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  while (!lines.empty() && lines.front().empty()) lines.erase(lines.begin());
  return lines;
}

std::string joined(const std::vector<std::string>& lines, const std::string& between) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : between) + lines[i];
  return text;
}

// The real FILE_ID.DIZ files show as drawn, line for line under the description column
// (their tabs, all at the ends of lines, show nothing); the one with a line of 211
// characters is wrapped into lines of at most 65 columns, no word lost.
TEST(KeepDescription, RealDescriptionsShowAsDrawn) {
  for (const char* name : {"krash-n64-cp437.diz", "edandd-cp437.diz", "nukemanson-utf8.diz", "upnews-pipes.diz",
                           "inter54-lf.diz", "mysticmultitool-tabs.diz"}) {
    std::vector<std::string> lines = stored_lines(source_file(std::string("tests/realdata/file-id-diz/") + name));
    ASSERT_FALSE(lines.empty()) << name;
    // Laid out before the loop below changes the lines, so that the layout gets the tabs as
    // stored.
    const std::string kept = keep_description(joined(lines, "\n"), "");
    for (std::string& line : lines) {
      line.erase(line.find_last_not_of(" \t") + 1);
      for (std::size_t tab; (tab = line.find('\t')) != std::string::npos;) line[tab] = ' ';  // none inside
    }
    std::vector<std::string> indented = lines;
    // Starts at 1 because the first line follows the label directly. Empty lines get no indent, as
    // the layout writes no blanks on them.
    for (std::size_t i = 1; i < indented.size(); ++i) {
      if (!indented[i].empty()) indented[i] = kIndent + indented[i];
    }
    EXPECT_EQ(kept, joined(indented, "\n")) << name;
  }

  const std::vector<std::string> lines = stored_lines(source_file("tests/realdata/file-id-diz/m410-bats-longline.diz"));
  ASSERT_EQ(lines.size(), 1u);
  const std::string kept = keep_description(lines[0], "");
  std::istringstream shown(kept);
  std::string words;
  int count = 0;
  for (std::string line; std::getline(shown, line); ++count) {
    // Lines after the first carry the indent; it is taken off so that the width check measures the
    // text alone.
    if (count > 0) {
      EXPECT_EQ(line.substr(0, kIndent.size()), kIndent);
      line.erase(0, kIndent.size());
    }
    EXPECT_LE(line.size(), 65u) << line;
    EXPECT_NE(line.front(), ' ');
    EXPECT_NE(line.back(), ' ');
    // Each break at a single blank drops that blank, so putting one back between lines must give
    // the stored line again.
    words += (count > 0 ? " " : "") + line;
  }
  // Four is the fewest possible: three lines of 65 and two dropped blanks would cover only 197 of
  // the 211 characters.
  EXPECT_EQ(count, 4);
  EXPECT_EQ(words, lines[0]);  // the stored line has single blanks between its words
}

}  // namespace
