/*
 * Checks how configuration text is cut into lines and words and turned into numbers, using bytes
 * held in memory. Two helpers drain a reader through read_keyword_line until it comes back empty:
 * one collects the texts, the other the line on which each text begins. Table rows feed these
 * helpers or the word and number functions, and a failing row prints its own text. Keyword lookups
 * run against the parsers' real tables, so moving a keyword there fails here too.
 */
#include "config/keyword_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "config/area_file.h"
#include "config/settings_file.h"
#include "platform/text_reader.h"

namespace {

/// The verbatim texts of every keyword line of `bytes`.
std::vector<std::string> read_all(const std::string& bytes, std::size_t read_size) {
  // The reader keeps its position between calls, so one reader has to serve the whole loop; a new
  // one per call would give the first line again and again.
  platform::TextReader file = platform::TextReader::from_bytes(bytes);
  std::vector<std::string> lines;
  while (std::optional<KeywordLine> line = read_keyword_line(file, read_size)) {
    lines.push_back(line->verbatim_text);
  }
  return lines;
}

/// A line of `length` characters, the digits 0 to 9 over and over, so that a cut
/// shows where it fell.
std::string long_line(std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    // The character at offset i is i % 10, so the rest after a cut at 79 starts with '9' and after
    // a cut at 1023 with '3'. Digits are neither blanks nor ';', so no piece of such a line is
    // skipped.
    text.push_back(static_cast<char>('0' + i % 10));
  }
  return text;
}

// The strings are built from literals, so a row with a zero byte would end there unless its length
// is given.
struct SplitCase {
  const char* what;
  std::string bytes;
  std::size_t read_size;
  std::vector<std::string> lines;
};

// The long rows sit around the cut. With read size 80 a read takes 79 characters: 78 digits and
// the line feed fit exactly, 79 digits leave the line feed to a second read that ends up empty and
// is skipped, and 80 digits give a second piece, "9".
TEST(ReadKeywordLine, SplitsTheFileIntoLines) {
  const std::string l78 = long_line(78);
  const std::string l79 = long_line(79);
  const std::string l80 = long_line(80);
  const std::string l100 = long_line(100);
  const std::string l1022 = long_line(1022);
  const std::string l1023 = long_line(1023);
  const std::string l1100 = long_line(1100);
  // The literals after \x1a are split because a hex escape takes every hex digit that follows;
  // "\x1aC" would be read as one escape that is too large for a char.
  const std::vector<SplitCase> cases = {
      {"LF line ends", "A 1\nB 2\n", 80, {"A 1", "B 2"}},
      {"CR LF reads like LF", "A 1\r\nB 2\r\n", 80, {"A 1", "B 2"}},
      {"last line without line feed keeps its last character", "A 1\nNEWDAYS 14", 80,
       {"A 1", "NEWDAYS 14"}},
      {"last line of one character without line feed", "X", 80, {"X"}},
      {"empty file", "", 80, {}},
      {"empty lines only", "\n\r\n\n", 80, {}},
      {"empty lines between", "\nA\n\n\nB\n", 80, {"A", "B"}},
      {"blank-only lines are skipped", "   \nA\n \r\n", 80, {"A"}},
      {"a tab-only line is a word", "\t\n", 80, {"\t"}},
      {"comment lines are skipped", ";x\n;\nA\n; NAME y\n", 80, {"A"}},
      {"semicolon after blanks is no comment", "  ;x\n", 80, {"  ;x"}},
      {"semicolon later in the line is kept", "A;B\n", 80, {"A;B"}},
      {"Ctrl-Z ends the file", "A\nB\x1a" "C\nD\n", 80, {"A", "B"}},
      {"Ctrl-Z at the start of a line", "A\n\x1a" "B\n", 80, {"A"}},
      {"78 characters fit one read", l78 + "\nZ\n", 80, {l78, "Z"}},
      {"79 characters are read whole, the line feed is skipped", l79 + "\nZ\n", 80, {l79, "Z"}},
      {"79 characters with CR LF", l79 + "\r\nZ\r\n", 80, {l79, "Z"}},
      {"80 characters come in two reads", l80 + "\n", 80, {l79, l80.substr(79)}},
      {"100 characters come in two reads", l100 + "\nZ\n", 80, {l79, l100.substr(79), "Z"}},
      {"100 characters at the end without line feed", l100, 80, {l79, l100.substr(79)}},
      {"1022 characters fit one read of 1024", l1022 + "\n", 1024, {l1022}},
      {"1023 characters fill one read of 1024", l1023 + "\nZ\n", 1024, {l1023, "Z"}},
      {"1100 characters come in two reads of 1024", l1100 + "\n", 1024,
       {l1023, l1100.substr(1023)}},
      {"79 characters fit one read of 1024", l79 + "\n", 1024, {l79}},
  };
  for (const SplitCase& c : cases) {
    EXPECT_EQ(read_all(c.bytes, c.read_size), c.lines) << c.what;
  }
}

TEST(ReadKeywordLine, AContinuationPieceOfBlanksIsSkipped) {
  // The first read takes the 79 digits, the second the six blanks with the line feed. Skipping
  // applies to each piece, so trailing blanks beyond the cut add no line.
  const std::string line = long_line(79) + "      \nZ\n";
  EXPECT_EQ(read_all(line, 80), (std::vector<std::string>{long_line(79), "Z"}));
}

/// Where each keyword line of `bytes` begins: its line number, with "+" for the rest
/// of a line that a read cut.
std::vector<std::string> positions(const std::string& bytes, std::size_t read_size) {
  platform::TextReader file = platform::TextReader::from_bytes(bytes);
  std::vector<std::string> result;
  while (std::optional<KeywordLine> line = read_keyword_line(file, read_size)) {
    result.push_back(std::to_string(line->line_number) + (line->continued ? "+" : ""));
  }
  return result;
}

TEST(ReadKeywordLine, TellsTheLineOnWhichEachTextBegins) {
  const std::string l79 = long_line(79);
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"A\nB\n", {"1", "2"}},
      {"\n;comment\n   \nA\r\n\r\nB", {"4", "6"}},
      {l79 + "\nZ\n", {"1", "2"}},            // the line feed alone is no rest
      {l79 + "XY\nZ\n", {"1", "1+", "2"}},
      {l79 + l79 + "X\nZ\n", {"1", "1+", "1+", "2"}},
      {l79 + "     \nZ\n", {"1", "2"}},        // a rest of blanks is skipped
  };
  for (const auto& [bytes, expected] : cases) {
    EXPECT_EQ(positions(bytes, 80), expected) << bytes;
  }
}

struct FieldCase {
  std::string line;
  std::string upper_text;
  std::string keyword;
  std::optional<std::string> value_word;
};

// Covers the edges of upper-casing and word splitting: '`' and '{' are the neighbours of a and z
// and must stay, as must bytes above 127. A tab joins words, so "NAME\tgames" is one keyword
// without a value word.
TEST(ReadKeywordLine, GivesKeywordAndValueWord) {
  const std::vector<FieldCase> cases = {
      {"NEWDAYS 14", "NEWDAYS 14", "NEWDAYS", "14"},
      {"newDays 14", "NEWDAYS 14", "NEWDAYS", "14"},
      {"  Name   Games   and more  ", "  NAME   GAMES   AND MORE  ", "NAME", "GAMES"},
      {"AREAEND", "AREAEND", "AREAEND", std::nullopt},
      {"AREAEND   ", "AREAEND   ", "AREAEND", std::nullopt},
      {"NAME\tgames", "NAME\tGAMES", "NAME\tGAMES", std::nullopt},
      {"\tNAME games", "\tNAME GAMES", "\tNAME", "GAMES"},
      {"  ;x y", "  ;X Y", ";X", "Y"},
      {"name \xe4\xf6z", "NAME \xe4\xf6Z", "NAME", "\xe4\xf6Z"},
      {"a{z}`~", "A{Z}`~", "A{Z}`~", std::nullopt},
  };
  for (const FieldCase& c : cases) {
    platform::TextReader file = platform::TextReader::from_bytes(c.line + "\n");
    const std::optional<KeywordLine> line = read_keyword_line(file, kAreaReadSize);
    // Must be an ASSERT: the checks below dereference the optional, which would be undefined if no
    // line came back.
    ASSERT_TRUE(line) << c.line;
    EXPECT_EQ(line->verbatim_text, c.line);
    EXPECT_EQ(line->upper_text, c.upper_text) << c.line;
    EXPECT_EQ(line->keyword, c.keyword) << c.line;
    EXPECT_EQ(line->value_word, c.value_word) << c.line;
  }
}

TEST(LookupKeyword, MatchesWholeWordsOnly) {
  struct Case {
    std::string_view word;
    int index;
  };
  // The index is what the settings parser casts to its enum, so position matters as much as
  // presence. Lower-case words miss because the lookup compares exactly; callers pass the
  // upper-cased keyword.
  const std::vector<Case> settings_cases = {
      {"FILESBASE", 0}, {"NODESC", 7},    {"NEWDAYS", 10},  {"NEWDAY", -1}, {"NEWDAYSX", -1},
      {"newdays", -1},  {"NewDays", -1},  {"", -1},         {"AREAEND", -1}, {"FILES", -1},
  };
  for (const Case& c : settings_cases) {
    EXPECT_EQ(lookup_keyword(c.word, kSettingsKeywords), c.index) << c.word;
  }
  const std::vector<Case> area_cases = {
      {"AREABEGIN", 0}, {"NAME", 1},    {"FLAGS", 7},      {"FLAGS2", 8},
      {"ULPATH", 20},   {"COSTPERK", 21}, {"AREAEND", 22},  {"FLAG", -1},
      {"NEWDAYS", -1},  {"AREAENDS", -1},
  };
  for (const Case& c : area_cases) {
    EXPECT_EQ(lookup_keyword(c.word, kAreaKeywords), c.index) << c.word;
  }
}

TEST(WordsFrom, JoinsTheWordsWithSingleBlanks) {
  struct Case {
    std::string text;
    int word_number;
    std::string expected;
  };
  // Word number 0 counts as 1, and a number past the last word gives an empty text.
  const std::vector<Case> cases = {
      {"NODESC", 2, ""},
      {"NODESC   ", 2, ""},
      {"", 1, ""},
      {"   ", 1, ""},
      {"NoDesc   No    Text   ", 2, "No Text"},
      {"  DESC  Games\tand  More ", 2, "Games\tand More"},
      {"a b c", 1, "a b c"},
      {"a b c", 3, "c"},
      {"a b c", 4, ""},
      {"a  b", 0, "a b"},
      {"DESC \xe4  \x81", 2, "\xe4 \x81"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(words_from(c.text, c.word_number), c.expected) << c.text << " / " << c.word_number;
  }
}

TEST(WordsFrom, HoldsAtMost4095Characters) {
  std::string text;
  for (int i = 0; i < 1000; ++i) {
    text += "abcd  ";
  }
  const std::string result = words_from(text, 1);
  // Each word adds five characters, so 819 words make exactly 4095, which is not yet over the
  // limit. The 820th makes 4100, the cut returns to 4095, and trimming drops the blank at the end.
  EXPECT_EQ(result.size(), 4094u);  // cut at 4095, which falls on a blank
  EXPECT_EQ(result.substr(0, 10), "abcd abcd ");
}

TEST(TrimBlanks, DropsOnlyBlanksAtTheEnds) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"    ", ""},
      {"  a b  ", "a b"},
      {"\ta b", "\ta b"},
      {" \ta\t ", "\ta\t"},
      {"a   b", "a   b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trim_blanks(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(ReadNumber, ReadsSignAndLeadingDigits) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    std::string word;
    std::int32_t expected;
  };
  // Only one sign is taken, so "+-5" has no digits and gives 0. "-2147483648" is in range although
  // its magnitude is one above kMax. The 23-digit rows check that extra digits are passed over
  // once the range is exceeded, instead of overflowing the 64-bit sum.
  const std::vector<Case> cases = {
      {"14", 14},
      {"0", 0},
      {"-3", -3},
      {"+7", 7},
      {"14DAYS", 14},
      {"512X", 512},
      {"0X200", 0},
      {"DAYS", 0},
      {"", 0},
      {"-", 0},
      {"+-5", 0},
      {"\t42", 42},
      {"\t-42", -42},
      {"00012", 12},
      {"2147483647", kMax},
      {"2147483648", kMax},
      {"-2147483648", kMin},
      {"-2147483649", kMin},
      {"99999999999999999999999", kMax},
      {"-99999999999999999999999", kMin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_number(c.word), c.expected) << c.word;
  }
}

}  // namespace
