#include "lists/reflow_description.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const std::string kBreak = "\n             ";  // line feed and 13 blanks

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

/// The re-flow as the list writer has it: written in place, with CR LF in the breaks,
/// into room of exactly the capacity given (so that the sanitizers see any overrun).
std::string reflow_in_place_crlf(const std::string& description, const std::string& no_desc) {
  std::vector<char> room(reflow_capacity(description, no_desc, "\r\n"));
  const std::size_t size = reflow_description_to(description, no_desc, "\r\n", room.data());
  EXPECT_LE(size, room.size());
  return std::string(room.data(), std::min(size, room.size()));
}

/// `text` with every line feed as CR LF.
std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct ReflowCase {
  const char* what;
  std::string description;
  std::string no_desc;
  std::string expected;
};

TEST(ReflowDescription, Table) {
  const std::vector<ReflowCase> cases = {
      {"worked example: breaks after 61 and 122 characters, none at 178",
       "Collection of small tools for the daily work with text files: search, replace,\n"
       "sort, count and compare, with a manual and many examples for beginners.",
       "",
       "Collection of small tools for the daily work with text files:" + kBreak +
           " search, replace, sort, count and compare, with" + kBreak +
           " a manual and many examples for beginners."},
      {"short text: words joined by single blanks", "  Small   tool  for  DOS ", "", "Small tool for DOS"},
      {"59 characters: no break", repeat('x', 50) + " " + repeat('y', 8), "", repeat('x', 50) + " " + repeat('y', 8)},
      {"exactly 60 characters at the last word: ends with the break text", repeat('x', 50) + " " + repeat('y', 9), "",
       repeat('x', 50) + " " + repeat('y', 9) + kBreak},
      {"61 characters then a further word", repeat('x', 50) + " " + repeat('y', 10) + " z", "",
       repeat('x', 50) + " " + repeat('y', 10) + kBreak + " z"},
      {"105 characters at the last word: one break only (119 < 120)", repeat('x', 99) + " " + repeat('y', 5), "",
       repeat('x', 99) + " " + repeat('y', 5) + kBreak},
      {"after the first break at 105 the next word reaches 120", repeat('x', 99) + " " + repeat('y', 5) + " z", "",
       repeat('x', 99) + " " + repeat('y', 5) + kBreak + " z" + kBreak},
      {"106 characters before the first break: two breaks in a row (106 + 14 = 120)",
       repeat('x', 100) + " " + repeat('y', 5) + " z", "",
       repeat('x', 100) + " " + repeat('y', 5) + kBreak + kBreak + " z"},
      {"202 characters at the second word: four breaks at once (216, 230, 244 >= 240)",
       repeat('x', 200) + " b c", "", repeat('x', 200) + " b" + kBreak + kBreak + kBreak + kBreak + " c"},
      {"one word is never broken, however long", repeat('w', 200), "", repeat('w', 200)},
      {"one word with blanks and line feeds around it", "\n  " + repeat('w', 90) + "  \n", "", repeat('w', 90)},
      {"line feeds act as blanks; carriage returns and tabs stay in their words", "one\r\ntwo\tthree\n\nfour", "",
       "one\r two\tthree four"},
      {"empty description gives NODESC", "", "No description available", "No description available"},
      {"NODESC is re-flowed too", "", "  no   description \n given ", "no description given"},
      {"empty description and empty NODESC give the empty text", "", "", ""},
      {"blanks and line feeds only give the empty text, not NODESC", "  \n \n  ", "No description", ""},
  };
  for (const ReflowCase& c : cases) {
    EXPECT_EQ(reflow_description(c.description, c.no_desc), c.expected) << c.what;
    // The breaks stand at the same places with CR LF: the thresholds count it as one.
    EXPECT_EQ(reflow_in_place_crlf(c.description, c.no_desc), with_crlf(c.expected)) << c.what;
  }
}

// Words of four letters: after the ninth break the remaining words all stay on the
// tenth line, and the whole text is kept (it is longer than 1023 characters).
TEST(ReflowDescription, NineBreaksAtMostAndNothingCut) {
  std::string description;
  for (int i = 0; i < 400; ++i) {
    const std::string word = "w" + std::to_string(1000 + i).substr(1);
    description += (i == 0 ? "" : " ") + word;
  }
  const std::string result = reflow_description(description, "");

  std::size_t breaks = 0;
  std::string without_breaks = result;
  for (std::size_t at = without_breaks.find(kBreak); at != std::string::npos; at = without_breaks.find(kBreak)) {
    without_breaks.erase(at, kBreak.size());
    ++breaks;
  }
  EXPECT_EQ(breaks, 9u);
  EXPECT_EQ(without_breaks, description);  // every break stands where a blank was kept
  EXPECT_GT(result.size(), 1023u);
  const std::string last_line = result.substr(result.rfind('\n') + 1);
  EXPECT_GT(last_line.size(), 1000u);
  EXPECT_EQ(last_line.substr(last_line.size() - 4), "w399");
  EXPECT_EQ(reflow_in_place_crlf(description, ""), with_crlf(result));
}

// The ninth break is made once the result reaches 540 characters; the tenth
// threshold does not exist.
TEST(ReflowDescription, NinthBreakAtFiveHundredForty) {
  // 530 + 1 + 13 = 544 sets off breaks one to nine at once, each adding 14 (558, 572,
  // ..., 656 >= 540); the long third word gets no break.
  const std::string result = reflow_description(repeat('x', 530) + " " + repeat('y', 13) + " " + repeat('z', 600), "");
  std::string expected = repeat('x', 530) + " " + repeat('y', 13);
  for (int i = 0; i < 9; ++i) expected += kBreak;
  expected += " " + repeat('z', 600);
  EXPECT_EQ(result, expected);
  EXPECT_EQ(reflow_in_place_crlf(repeat('x', 530) + " " + repeat('y', 13) + " " + repeat('z', 600), ""),
            with_crlf(expected));  // nine breaks: the most room the capacity allows for
}

TEST(ReflowDescription, ResultBufferIsReplacedEachCall) {
  std::string result = "left over";
  reflow_description_into("fresh text", "", result);
  EXPECT_EQ(result, "fresh text");
  reflow_description_into("   ", "", result);
  EXPECT_EQ(result, "");
}

}  // namespace
