/*
 * Fills templates with a file's values and compares the whole URL. The helper url runs parse and
 * append_url in a row and folds their outcomes into one optional string, so a table row can expect
 * a URL, a refused file or a refused template. A second test asks parsed templates whether they
 * need the directory.
 */
#include "web/link_template.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

std::optional<std::string> url(std::string_view text, const LinkValues& values, CodePage page = CodePage::cp437) {
  const std::optional<LinkTemplate> link = LinkTemplate::parse(text, page);
  if (!link) return std::nullopt;
  // The bracket stands for text already in out, which append_url has to leave alone; the closing
  // one shows where the URL ends.
  std::string out = "[";
  if (!link->append_url(out, values)) return "no link";
  return out + "]";
}

// Takes the values in the order of the fields of LinkValues. The result only views the texts, so
// they must outlive it, as the literals passed here do.
LinkValues values(std::int32_t area, std::string_view name, std::string_view directory, std::string_view file) {
  return {area, name, directory, file};
}
LinkValues named(std::string_view file) { return values(1, "AREA", "", file); }

TEST(LinkTemplate, FillsEachPlaceholderWholeAndEncoded) {
  const LinkValues file = values(7, "GAMES", "dos/arcade", "MAZE.ZIP");
  // In {A}/{P}/{F} this file gives 12/my%20file%231.zip: the empty directory adds nothing and the
  // slash after it goes, the blank becomes %20 and # becomes %23.
  const LinkValues top = values(12, "UTILS", "", "my file#1.zip");
  // Byte 0x84 shows the two treatments of text: in the template it is converted from page 437 to
  // C3 A4, in a file name it stays as stored and becomes %84.
  const struct {
    const char* what;
    std::string_view text;
    LinkValues values;
    // nullopt when parse refuses the template, "no link" when append_url refuses the file, else
    // the URL in brackets.
    std::optional<std::string> expected;
  } cases[] = {
      {"every placeholder", "https://bbs.example.org/files/{A}/{P}/{F}", file,
       "[https://bbs.example.org/files/7/dos/arcade/MAZE.ZIP]"},
      {"a file at the top: no directory and one slash less", "https://bbs.example.org/files/{A}/{P}/{F}", top,
       "[https://bbs.example.org/files/12/my%20file%231.zip]"},
      {"a relative address and the area's name", "../files/{B}/{F}", file, "[../files/GAMES/MAZE.ZIP]"},
      {"either case, the brace optional", "/{a}/{b/{p}-{f", file, "[/7/GAMES/dos/arcade-MAZE.ZIP]"},
      {"{{ is one brace, other braces stay", "/x{{y}/{Q}/{F}{", file, "[/x{y}/{Q}/MAZE.ZIP{]"},
      {"a brace before a placeholder", "/{{F}/{F}", file, "[/{F}/MAZE.ZIP]"},
      {"the template's own text is HTML attribute text", "/get?area={A}&name=\"{F}\"", file,
       "[/get?area=7&amp;name=&quot;MAZE.ZIP&quot;]"},
      {"the template's own bytes in the code page", "/\x84/{F}", file, "[/\xC3\xA4/MAZE.ZIP]"},
      {"unreserved bytes stay, all others are encoded as stored", "{F}",
       named("a-b_c.d~e %&#?/+=\"<'\\"), "[a-b_c.d~e%20%25%26%23%3F%2F%2B%3D%22%3C%27%5C]"},
      {"bytes above 127 are encoded as stored, not converted", "{F}", named("\x84\xC3\xA4"),
       "[%84%C3%A4]"},
      {"the directory's slashes stay, its names are encoded", "{P}/{F}",
       values(1, "A", "new games/100%", "X"), "[new%20games/100%25/X]"},
      {"empty names of a directory are left out", "{P}/{F}", values(1, "A", "/a//b/", "X"),
       "[a/b/X]"},
      {"a number below 0", "{A}/{F}", values(-3, "A", "", "X"), "[-3/X]"},
      {"a name that is a dot step gets no link", "{F}", named(".."), "no link"},
      {"a directory with a dot step gets no link", "{P}/{F}", values(1, "A", "a/../b", "X"),
       "no link"},
      {"an area name that is a dot step gets no link", "{B}/{F}", values(1, ".", "", "X"),
       "no link"},
      {"a dot step in a template without its placeholder does not matter", "{F}",
       values(1, "..", "..", "X"), "[X]"},
      {"no {F}: no template", "https://bbs.example.org/files/{A}/{P}/", file, std::nullopt},
      {"{{F} is no {F}", "/{{F}", file, std::nullopt},
      {"empty: no template", "", file, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(url(c.text, c.values), c.expected) << c.what;
}

TEST(LinkTemplate, AsksForTheDirectoryOnlyWhenItUsesIt) {
  // The arrow needs a template that parsed; each text here does, because it holds {F}.
  EXPECT_TRUE(LinkTemplate::parse("/{A}/{P}/{F}", CodePage::cp437)->uses_directory());
  EXPECT_TRUE(LinkTemplate::parse("/{p}{F}", CodePage::cp437)->uses_directory());
  EXPECT_FALSE(LinkTemplate::parse("/{A}/{B}/{F}", CodePage::cp437)->uses_directory());
  // The doubled brace is one plain brace, so the P after it is text and no placeholder.
  EXPECT_FALSE(LinkTemplate::parse("/{{P}/{F}", CodePage::cp437)->uses_directory());
}

}  // namespace
}  // namespace web
