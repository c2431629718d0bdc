/*
 * Checks board_text against expected strings written out by hand and against html_text, which must
 * give the same text once the markup characters are escaped. The second test makes that comparison
 * for all 256 byte values in each of five code pages.
 */
#include "web/board_text.h"

#include <gtest/gtest.h>

#include <string>

#include "web/html_text.h"

namespace web {
namespace {

using namespace std::string_literals;

/// `text` with the five characters that html_text escapes escaped so.
std::string escaped(const std::string& text) {
  std::string out;
  // Going byte by byte is enough for UTF-8, since the bytes of a longer sequence are all 0x80 or
  // above and cannot be taken for one of the five.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// The characters are those that the pages show: escaped, they are html_text's.
TEST(BoardText, TheCharactersThatThePagesShow) {
  const struct {
    CodePage page;
    std::string bytes;
    // In UTF-8, whatever page the input is in.
    std::string expected;
  } cases[] = {
      {CodePage::cp437, "LISTER.ZIP <new> & 'more'", "LISTER.ZIP <new> & 'more'"},
      {CodePage::cp437, "a\tb\r\nc\rd", "a\tb\ncd"},
      {CodePage::cp437, "\x10 play \x11\x1B\xC9\xCD\xBB"s, "\u25BA play \u25C4\u2190\u2554\u2550\u2557"},
      {CodePage::cp866, "\x8F\xE0\xA8\xA2\xA5\xE2", "\u041F\u0440\u0438\u0432\u0435\u0442"},
      {CodePage::cp1252, "caf\xE9 \x80\x01\x7F"s, "caf\u00E9 \u20AC\uFFFD\uFFFD"},
      {CodePage::utf8, "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80", "M\u00FCller \u20AC \U0001F600"},
      // Malformed sequences, one U+FFFD per byte; a cut sequence; a C1 control; NUL.
      {CodePage::utf8, "a\xC3(\xE2\x82 \xC2\x85\0z"s, "a\uFFFD(\uFFFD\uFFFD \uFFFD\uFFFD\uFFFDz"},
      {CodePage::utf8, "\xED\xA0\x80|\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD|\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(board_text(c.bytes, c.page), c.expected) << c.bytes;
    // Both functions get the same raw bytes, so a change to how only one of them decodes fails
    // here.
    EXPECT_EQ(escaped(board_text(c.bytes, c.page)), html_text(c.bytes, c.page)) << c.bytes;
  }
}

TEST(BoardText, EveryByteOfEveryPageAsHtmlTextShowsIt) {
  for (const CodePage page : {CodePage::cp437, CodePage::cp850, CodePage::cp866, CodePage::cp1252, CodePage::utf8}) {
    for (unsigned b = 0; b < 256; ++b) {
      // The neighbours show that a bad byte takes nothing else with it: in UTF-8, 0xC3 is followed
      // by y, which cannot continue it, so y must still come out.
      const std::string bytes = "x"s + static_cast<char>(b) + "y";
      EXPECT_EQ(escaped(board_text(bytes, page)), html_text(bytes, page)) << static_cast<int>(page) << " " << b;
    }
  }
}

}  // namespace
}  // namespace web
