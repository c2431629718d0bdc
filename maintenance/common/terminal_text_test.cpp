// How a terminal shows the base's texts: per display, a table of stored bytes and
// what is shown.
#include "maintenance/common/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codepage::CodePage;
using Kind = TerminalDisplay::Kind;
using namespace std::string_literals;

TEST(TerminalText, EachDisplayShowsWhatItMay) {
  struct Case {
    Kind kind;
    CodePage page;
    std::string stored;
    std::string shown;
  };
  const std::string title = "\x1b]0;TITLE\x07";  // sets a terminal's title
  const Case cases[] = {
      // No terminal: the bytes.
      {Kind::bytes, CodePage::cp437, title + "\x9b" "2J\r\n\x7f", title + "\x9b" "2J\r\n\x7f"},
      // A terminal that is not UTF-8: C0 but line feed and tab, and DEL, escaped.
      {Kind::controls_escaped, CodePage::cp437, title, "\\x1b]0;TITLE\\x07"},
      {Kind::controls_escaped, CodePage::cp437, "a\tb\rc\x7f\0d"s, "a\tb\\x0dc\\x7f\\x00d"},
      // A carriage return that ends a line before its line feed stays.
      {Kind::controls_escaped, CodePage::cp437, "a\r\nb\r\r\n\r", "a\r\nb\\x0d\r\n\\x0d"},
      {Kind::controls_escaped, CodePage::utf8, "\x9b" "2J \xc2\x9b \xe9", "\x9b" "2J \xc2\x9b \xe9"},
      // UTF-8, from a DOS page: its control bytes are the symbols a PC shows, but NUL
      // and carriage return; the upper half is letters and lines.
      {Kind::utf8, CodePage::cp437, title, "\u2190]0;TITLE\u2022"},
      {Kind::utf8, CodePage::cp437, "\x9b\xc9\xcd\xbb a\tb\rc\r\n\0\x7f"s,
       "\u00a2\u2554\u2550\u2557 a\tb\\x0dc\r\n\\x00\u2302"},
      {Kind::utf8, CodePage::cp866, "\x8f\xe0\xa8\xa2\xa5\xe2", "\u041f\u0440\u0438\u0432\u0435\u0442"},
      // From 1252: C0 and DEL escaped, and the bytes of no character.
      {Kind::utf8, CodePage::cp1252, title + "caf\xe9 \x80 \x81\x7f", "\\x1b]0;TITLE\\x07caf\u00e9 \u20ac \\x81\\x7f"},
      // From UTF-8: C1 controls escaped as their bytes, so are bytes of no character.
      {Kind::utf8, CodePage::utf8, "\xc2\x9b" "2J \x1b[2J \u00e9\u2554\U0001F600",
       "\\xc2\\x9b2J \\x1b[2J \u00e9\u2554\U0001F600"},
      {Kind::utf8, CodePage::utf8, "\x9b \xc3( \xe0\x80\xaf \xc2\x85", "\\x9b \\xc3( \\xe0\\x80\\xaf \\xc2\\x85"},
      {Kind::utf8, CodePage::utf8, "a\r\nb\rc", "a\r\nb\\x0dc"},
      {Kind::utf8, CodePage::cp1252, "a\r\nb\rc", "a\r\nb\\x0dc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(c.stored, TerminalDisplay{c.kind, c.page}), c.shown)
        << testing::PrintToString(c.stored) << " kind " << static_cast<int>(c.kind) << " page "
        << static_cast<int>(c.page);
  }
}

TEST(TerminalText, TheDisplayOfAStream) {
  struct Case {
    bool terminal, utf8, raw;
    Kind kind;
  };
  const Case cases[] = {
      {false, false, false, Kind::bytes},          {false, true, false, Kind::bytes},
      {true, false, false, Kind::controls_escaped}, {true, true, false, Kind::utf8},
      {true, true, true, Kind::bytes},              {true, false, true, Kind::bytes},
  };
  for (const Case& c : cases) {
    const TerminalDisplay display = terminal_display(c.terminal, c.utf8, c.raw, CodePage::cp866);
    EXPECT_EQ(display.kind, c.kind) << c.terminal << c.utf8 << c.raw;
    EXPECT_EQ(display.page, CodePage::cp866);
  }
}

}  // namespace
