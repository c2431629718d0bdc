/*
 * Runs templates on real files in a temporary directory and compares what reaches the list and the
 * console, and whether the area counters show. The fixture's state stands at one area with all
 * counters 0, and TakenOutput gathers both streams as strings.
 */
#include "lists/list_template.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/temp_dir.h"

namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

/// What a template gives the list: its text and its console messages.
struct TakenOutput final : ListOutput {
  void message(std::string_view text) override { console += text; }
  void write(std::string_view text) override { list += text; }
  void block(const FileBlockValues&, std::string_view, DescLayout) override {
    // Fails the running test, since a template should only call message() and write().
    ADD_FAILURE() << "a template writes no block";
  }
  bool failed() override { return false; }
  std::string list;
  std::string console;
};

class ListTemplateTest : public testing::Test {
 protected:
  ListTemplateTest() {
    area_.name = "UTILS";
    area_.number = 12;
    // The state keeps a pointer into the fixture, so both live for the whole test.
    state_.current_area = &area_;
  }

  /// What the template at `path` writes for the state, twice: read once, written as
  /// often as the list asks.
  TakenOutput written_twice(const std::string& path) const {
    const ListTemplate tpl(path);
    TakenOutput out;
    tpl.write(out, state_);
    tpl.write(out, state_);
    return out;
  }

  test_files::TempDir dir_;
  AreaRecord area_;
  ListState state_;
};

TEST_F(ListTemplateTest, ReadsTheFileInTextMode) {
  // The literal is split after \x1A because the "a" that follows would be read as another hex
  // digit. In text mode that byte ends the text, so {C is not reached.
  dir_.make_file("AREAHDR.TPL", "Area {A\r\n{B\r\n\x1A" "after the end of the text {C}");
  const TakenOutput out = written_twice(dir_ / "AREAHDR.TPL");
  // CR LF has become a line feed, 12 is right-aligned in 5 columns, and UTILS is padded with 20
  // blanks to 25.
  const std::string once = "Area    12\nUTILS" + blanks(20) + "\n";
  EXPECT_EQ(out.list, once + once);
  EXPECT_EQ(out.console, "");
}

TEST_F(ListTemplateTest, EmptyFileAndNoTemplateWriteNothing) {
  dir_.make_file("empty.tpl", "");
  // The empty file is read and gives an empty text; the empty path is a template that is not
  // configured. Neither gives a message.
  for (const std::string& path : {dir_ / "empty.tpl", std::string()}) {
    const TakenOutput out = written_twice(path);
    EXPECT_EQ(out.list, "") << path;
    EXPECT_EQ(out.console, "") << path;
  }
}

TEST_F(ListTemplateTest, UnopenableFileGivesItsMessageEachTimeAndNothingElse) {
  for (const std::string& path : {dir_ / "missing.tpl", dir_.path()}) {  // missing; a directory
    const TakenOutput out = written_twice(path);
    EXPECT_EQ(out.list, "") << path;
    // Two writes give two messages, though the file was tried only once.
    EXPECT_EQ(out.console, "\ncan`t open file " + path + "\ncan`t open file " + path) << path;
  }
}

TEST_F(ListTemplateTest, NewFilesValuesWhereGiven) {
  dir_.make_file("NEW.TPL", "{F {G {D\n");
  TakenOutput own;
  ListTemplate(dir_ / "NEW.TPL", NewFilesValues{"01/02/2027", 7}).write(own, state_);
  EXPECT_EQ(own.list, "01/02/2027 7         0\n");
  TakenOutput plain;
  ListTemplate(dir_ / "NEW.TPL").write(plain, state_);
  // Without values, F and G lose their brace and stand as plain letters, while {D still expands.
  EXPECT_EQ(plain.list, "F G         0\n");
  EXPECT_TRUE(ListTemplate(dir_ / "NEW.TPL", NewFilesValues{"01/02/2027", 7}).shows_counters(state_));
}

TEST_F(ListTemplateTest, ShowsCountersOnlyWithDOrE) {
  // A lower-case {e counts as well, but the D after a doubled brace does not.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"{A {B {C", false}, {"files: {D", true}, {"bytes: {e", true}, {"{{D", false}, {"", false}};
  for (const auto& [text, shows] : cases) {
    dir_.make_file("T.TPL", text);
    EXPECT_EQ(ListTemplate(dir_ / "T.TPL").shows_counters(state_), shows) << text;
  }
  // With no text to expand, the answer is false for an unreadable file and for an empty path.
  EXPECT_FALSE(ListTemplate(dir_ / "missing.tpl").shows_counters(state_));
  EXPECT_FALSE(ListTemplate("").shows_counters(state_));
}

}  // namespace
