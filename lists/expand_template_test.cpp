/*
 * Checks template expansion by comparing whole results with exact strings, so a wrong width, a
 * lost brace or an extra blank fails the case. The fixture prepares one area and its totals, which
 * a test may alter before it expands anything. Plain cases go through a shared table loop that
 * prints the case's label on failure; tests that need a value callback or the new-files values
 * call the function directly.
 */
#include "lists/expand_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

struct TemplateCase {
  const char* what;
  std::string text;
  std::string expected;
};

class ExpandTemplate : public testing::Test {
 protected:
  ExpandTemplate() {
    area_.name = "UTILS";
    area_.description = "Utilities for DOS";
    area_.number = 12;
    // The state holds a pointer to the fixture's own area, so a test that changes `area_` later
    // sees the change in the expansion without setting the state again.
    state_.current_area = &area_;
    state_.totals.area_files = 3;
    state_.totals.area_bytes = ByteTotal(700);
  }

  // No new-files values are passed here, so F and G count as plain letters in every table run
  // through this helper.
  void expect_all(const std::vector<TemplateCase>& cases) const {
    for (const TemplateCase& c : cases) EXPECT_EQ(expand_template_text(c.text, state_), c.expected) << c.what;
  }

  AreaRecord area_;
  ListState state_;
};

TEST_F(ExpandTemplate, PlaceholdersAndBraces) {
  expect_all({
      {"empty template", "", ""},
      {"plain text is copied", "Files of the board\n", "Files of the board\n"},
      {"A: number in 5 columns, the closing brace is plain text", "{A}", "   12}"},
      {"a works like A", "{a}", "   12}"},
      {"B: name padded to 25", "[{B]", "[UTILS" + blanks(20) + "]"},
      {"b works like B", "[{b]", "[UTILS" + blanks(20) + "]"},
      {"C: description padded to 56", "[{C]", "[Utilities for DOS" + blanks(39) + "]"},
      {"c works like C", "[{c]", "[Utilities for DOS" + blanks(39) + "]"},
      {"D: area files in 9 columns", "{D|{d", "        3|        3"},
      {"E: area bytes in 9 columns", "{E|{e", "      700|      700"},
      {"doubled brace gives one brace, the letter after it is plain", "{{A {{b", "{A {b"},
      {"three braces: one brace, then a placeholder", "{{{A", "{   12"},
      {"brace and another letter gives the letter", "{x{Z{F", "xZF"},
      {"brace and a digit, a blank, a line end", "{9{ {\n", "9 \n"},
      {"brace at the very end vanishes", "end{", "end"},
      {"lone brace vanishes", "{", ""},
      {"a placeholder at the end", "Area{A", "Area   12"},
      {"bytes of the code page pass unchanged", "\xC4\xCD{\xB3\xDA", "\xC4\xCD\xB3\xDA"},
  });
}

TEST_F(ExpandTemplate, LongValuesAreInsertedWhole) {
  area_.number = 1234567;
  area_.name = "A_VERY_LONG_AREA_NAME_OF_THIRTY_CHARS";
  state_.totals.area_files = 1234567890;
  state_.totals.area_bytes = ByteTotal();
  // Each addend fits a signed 64-bit integer, but the sum of 20,000,000,000,000,000,000 exceeds
  // even the unsigned maximum of about 18.4 quintillion.
  for (int i = 0; i < 4; ++i) state_.totals.area_bytes.add(5'000'000'000'000'000'000);  // beyond 64 bits
  expect_all({
      {"number wider than 5", "{A}", "1234567}"},
      {"name longer than 25", "{B|", "A_VERY_LONG_AREA_NAME_OF_THIRTY_CHARS|"},
      {"ten-digit count", "{D", "1234567890"},
      {"bytes beyond 64 bits", "{E", "20000000000000000000"},
  });
}

TEST_F(ExpandTemplate, NoCurrentAreaGivesBlanksOfTheWidths) {
  // Only the area pointer is cleared; the totals stay set, which is why D and E still print 3 and
  // 700.
  state_.current_area = nullptr;
  expect_all({
      {"A, B and C keep their columns", "[{A][{B][{C]", "[" + blanks(5) + "][" + blanks(25) + "][" + blanks(56) + "]"},
      {"D and E still give the counters", "{D{E", "        3      700"},
  });
}

TEST_F(ExpandTemplate, ValuesCanTakeAFormOfTheirOwn) {
  area_.description = "Tools & <more>";
  const AppendValue bracketed = [](std::string& out, std::string_view value) {
    out += '[';
    out += value;
    out += ']';
  };
  // The callback receives the value already padded, so the blanks land inside the brackets: 14
  // characters of description plus 42 blanks make 56. The "{{" and "{x" results bypass it and stay
  // unbracketed.
  EXPECT_EQ(expand_template_text("<b>{A</b> {{c {C|{x", state_, bracketed),
            "<b>[   12]</b> {c [Tools & <more>" + blanks(42) + "]|x");
}

// F and G are placeholders only where the new-files list's own values are given
// (NEWHEADER, NEWFOOTER): the day from which it reaches and NEWDAYS, without widths.
TEST_F(ExpandTemplate, NewFilesPlaceholdersOnlyWithTheirValues) {
  const NewFilesValues values{"11/22/2026", 30};
  struct Case {
    const char* what;
    std::string text;
    std::string with_values;
    std::string without;
  };
  const std::vector<Case> cases = {
      {"F and G", "since {F ({G days)", "since 11/22/2026 (30 days)", "since F (G days)"},
      {"either case, closing brace plain", "{f}{g}", "11/22/2026}30}", "f}g}"},
      {"doubled brace", "{{F {{g", "{F {g", "{F {g"},
      {"the others as ever", "{A {D {H", "   12         3 H", "   12         3 H"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(expand_template_text(c.text, state_, &values), c.with_values) << c.what;
    EXPECT_EQ(expand_template_text(c.text, state_), c.without) << c.what;
  }
  const NewFilesValues negative{"12/23/2026", -1};
  // G is appended with width 0, so a negative number shows just its sign and digits.
  EXPECT_EQ(expand_template_text("{G", state_, &negative), "-1");
}

TEST_F(ExpandTemplate, LongTemplateIsExpandedWhole) {
  std::string text;
  std::string expected;
  for (int i = 0; i < 500; ++i) {
    text += "row {A {D\n";
    expected += "row    12         3\n";
  }
  const std::string result = expand_template_text(text, state_);
  // Each 10-byte row grows to 20 bytes, so the result is 10,000 bytes, twice the template's
  // length.
  EXPECT_GT(result.size(), 4096u);
  EXPECT_EQ(result, expected);
}

}  // namespace
