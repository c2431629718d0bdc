#include "web/html_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace web {
namespace {

using namespace std::string_literals;

struct Case {
  CodePage page;
  std::string bytes;
  std::string expected;
};

TEST(HtmlText, EscapesMarkupAndReplacesControls) {
  const Case cases[] = {
      {CodePage::cp437, "plain text 1.0", "plain text 1.0"},
      {CodePage::cp437, "<b>&amp;</b>", "&lt;b&gt;&amp;amp;&lt;/b&gt;"},
      {CodePage::cp437, "say \"hi\" 'there'", "say &quot;hi&quot; &#39;there&#39;"},
      {CodePage::utf8, "<script>", "&lt;script&gt;"},
      // Tab and line feed are kept, carriage returns dropped.
      {CodePage::cp437, "a\tb\r\nc\rd", "a\tb\ncd"},
      {CodePage::utf8, "a\tb\r\nc", "a\tb\nc"},
      // Outside the DOS pages other controls, DEL and NUL become U+FFFD.
      {CodePage::cp1252, "\x01\x1B[1m\x7F"s, "\uFFFD\uFFFD[1m\uFFFD"},
      {CodePage::utf8, "a\0b"s, "a\uFFFDb"},
      // The DOS pages show control bytes as their symbols.
      {CodePage::cp437, "\x10 play \x11\x1B"s, "\u25BA play \u25C4\u2190"},
      {CodePage::cp437, "\xC9\xCD\xBB", "\u2554\u2550\u2557"},
      {CodePage::cp866, "\x8F\xE0\xA8\xA2\xA5\xE2", "\u041F\u0440\u0438\u0432\u0435\u0442"},
      {CodePage::cp1252, "caf\xE9 \x80", "caf\u00E9 \u20AC"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html_text(c.bytes, c.page), c.expected) << c.bytes;
  }
}

TEST(HtmlText, Utf8IsCheckedSequenceBySequence) {
  const Case cases[] = {
      {CodePage::utf8, "\u00E9\u2554\U0001F600", "\u00E9\u2554\U0001F600"},
      // Each byte of a malformed sequence is one replacement character.
      {CodePage::utf8, "\xC3", "\uFFFD"},                       // cut short
      {CodePage::utf8, "\xC3(", "\uFFFD("},                     // no continuation
      {CodePage::utf8, "\xC0\xAF", "\uFFFD\uFFFD"},             // overlong
      {CodePage::utf8, "\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},   // overlong
      {CodePage::utf8, "\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},   // a surrogate
      {CodePage::utf8, "\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {CodePage::utf8, "\xC2\x85", "\uFFFD\uFFFD"},             // a C1 control
      {CodePage::utf8, "\xFF\xFEok", "\uFFFD\uFFFDok"},
      // Code page 866 text read as UTF-8 is replaced, never passed on.
      {CodePage::utf8, "\x8F\xE0\xA8", "\uFFFD\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html_text(c.bytes, c.page), c.expected) << c.bytes;
  }
}

TEST(HtmlText, LongRunsAroundSpecialBytes) {
  // Plain runs are found sixteen bytes at a time: special bytes at every place of a
  // block, and plain bytes that only one page keeps plain.
  const std::string run(40, 'x');
  for (std::size_t at = 0; at < run.size(); ++at) {
    for (const char special : {'<', '\x01', '\x7F', '\xC9', '\r'}) {
      std::string bytes = run;
      bytes[at] = special;
      const std::string expected = run.substr(0, at) + html_text(std::string(1, special), CodePage::cp437) +
                                   run.substr(at + 1);
      EXPECT_EQ(html_text(bytes, CodePage::cp437), expected) << at << " " << int{special};
    }
  }
  EXPECT_EQ(html_text(std::string(20, 'a') + "\t\n" + std::string(20, 'b'), CodePage::utf8),
            std::string(20, 'a') + "\t\n" + std::string(20, 'b'));
  EXPECT_EQ(html_text(std::string(17, 'a') + "\xC3\xA9" + std::string(17, 'b'), CodePage::utf8),
            std::string(17, 'a') + "\u00E9" + std::string(17, 'b'));
}

}  // namespace
}  // namespace web
