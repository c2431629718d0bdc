/*
 * Each case gives the bytes, their code page and the script text they must become, so that
 * decoding and escaping are checked together.
 */
#include "web/script_text.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

using namespace std::string_literals;

std::string script_text(const std::string& bytes, CodePage page) {
  std::string out;
  append_script_text(out, bytes, page);
  return out;
}

TEST(ScriptText, NothingEndsTheStringOrTheScript) {
  const struct {
    CodePage page;
    // A std::string, because one case has a NUL: its literal carries the s suffix, since a plain
    // one would end there.
    std::string bytes;
    std::string expected;
  } cases[] = {
      {CodePage::cp437, "LISTER.ZIP", "LISTER.ZIP"},
      {CodePage::cp437, "say \"hi\" \\ bye", "say \\\"hi\\\" \\\\ bye"},
      {CodePage::cp437, "</script><!--", "\\x3C/script>\\x3C!--"},
      {CodePage::cp437, "two\r\nlines\tand a tab", "two\\nlines\\tand a tab"},
      {CodePage::utf8, "\xE2\x80\xA8 and \xE2\x80\xA9", "\\u2028 and \\u2029"},
      {CodePage::utf8, "bad \xFF byte, NUL \0"s, "bad \uFFFD byte, NUL \uFFFD"},
      {CodePage::cp437, "\xC9\xCD\xBB \x01", "\u2554\u2550\u2557 \u263A"},
  };
  for (const auto& c : cases) EXPECT_EQ(script_text(c.bytes, c.page), c.expected) << c.bytes;
  std::string own;
  // The ampersand stays as it is: the escaping is for a script, not for HTML.
  append_script_utf8(own, "Games & \"more\" \u00E4");
  EXPECT_EQ(own, "Games & \\\"more\\\" \u00E4");
}

}  // namespace
}  // namespace web
