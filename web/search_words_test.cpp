#include "web/search_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace web {
namespace {

std::vector<std::string> words(std::string_view bytes, CodePage page = CodePage::cp437) {
  std::vector<std::string> found;
  for_each_word(bytes, page, [&found](std::string_view word) { found.emplace_back(word); });
  return found;
}

using Words = std::vector<std::string>;

TEST(SearchWords, RunsOfLettersAndDigitsFoldedToLowerCase) {
  const struct {
    CodePage page;
    std::string_view bytes;
    Words expected;
  } cases[] = {
      {CodePage::cp437, "LISTER.ZIP", {"lister", "zip"}},
      {CodePage::cp437, "my_cool-file v2.1.tar.gz", {"my", "cool", "file", "v2", "tar", "gz"}},
      {CodePage::cp437, "Dragon Door 3.0 - a door game", {"dragon", "door", "door", "game"}},
      {CodePage::cp437, "OS/2 & DOS", {"os", "dos"}},
      // Box art and symbols are no words; the letters among them are.
      {CodePage::cp437, "\xC9\xCD\xCD\xBB\n\xBA  STARFALL 2.0 \xBA", {"starfall"}},
      // Letters beyond ASCII, folded: Latin-1, Greek, Cyrillic.
      {CodePage::cp1252, "M\xDCLLER Stra\xDF" "e \xD7 \xF7", {"m\u00FCller", "stra\u00DFe"}},
      {CodePage::cp866, "\x8F\xE0\xA8\xA2\xA5\xE2 \xF0\xA6", {"\u043F\u0440\u0438\u0432\u0435\u0442", "\u0451\u0436"}},
      {CodePage::utf8, "\xCE\x91\xCE\x98\xCE\x97\xCE\x9D\xCE\x91 \xE6\x9D\xB1\xE4\xBA\xAC", {"\u03B1\u03B8\u03B7\u03BD\u03B1", "\u6771\u4EAC"}},
      // A carriage return, which the pages drop, breaks no word; other controls do.
      {CodePage::cp1252, "ab\rcd e\x01" "fg", {"abcd", "fg"}},
      {CodePage::utf8, "ab\rcd e\tfg", {"abcd", "fg"}},
      // Malformed bytes break words.
      {CodePage::utf8, "ab\xFF" "cd", {"ab", "cd"}},
      {CodePage::cp437, "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(words(c.bytes, c.page), c.expected) << c.bytes;
}

TEST(SearchWords, ALongWordIsCutAndALetterAloneIsNone) {
  const std::string long_word(40, 'N');
  EXPECT_EQ(words(long_word + ".ZIP"), (Words{std::string(kMaxWordLength, 'n'), "zip"}));
  EXPECT_EQ(words("a C x 1 ab"), (Words{"ab"}));
  EXPECT_EQ(words("\x84" "b", CodePage::cp437), (Words{"\u00E4b"}));
}

}  // namespace
}  // namespace web
