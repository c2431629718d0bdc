/*
 * Checks the pieces of the pages by comparing their markup byte for byte, so a change of a tag, an
 * attribute or the order of cells in page_layout.cpp has to be repeated in the expected strings
 * here. Most tests run a table of cases through one function and name the failing case in the
 * message. The sizes and area page names they check come from other modules, whose output ends up
 * in these pages.
 */
#include "web/page_layout.h"

#include <gtest/gtest.h>

#include <string>

#include "config/web_page_names.h"
#include "web/size_text.h"

namespace web {
namespace {

// Sizes step by 1024 and have one decimal from KB on. The pair around 1 MB pins the rounding:
// 1048524 bytes are 1023.949 KB and stay "1023.9 KB", while 1048575 would round to 1024.0 KB and
// so moves up to "1.0 MB". PB is the last unit shown here, so its number may exceed 1023.
TEST(PageLayout, ReadableSizes) {
  const struct {
    std::int64_t bytes;
    const char* expected;
  } cases[] = {
      {-5, "0 B"},          {0, "0 B"},           {1023, "1023 B"},        {1024, "1.0 KB"},
      {12345, "12.1 KB"},   {1048524, "1023.9 KB"}, {1048575, "1.0 MB"},  {3'000'000'000, "2.8 GB"},
      {5'000'000'000'000'000'000, "4440.9 PB"},
  };
  for (const auto& c : cases) EXPECT_EQ(readable_size(c.bytes), c.expected) << c.bytes;

  // Four times 5e18 is 2e19, above the 64-bit limit of about 1.8e19, so the sum has to be carried
  // by ByteTotal itself.
  ByteTotal beyond_64_bits;
  for (int i = 0; i < 4; ++i) beyond_64_bits.add(5'000'000'000'000'000'000);
  EXPECT_EQ(readable_size(beyond_64_bits), "17763.6 PB");
  EXPECT_EQ(readable_size(ByteTotal(700)), "700 B");
}

// The packed values are put together from year, month and day, with the year counted from 1980: 15
// is 1995, 44 the leap year 2024 and 43 the common year 2023.
TEST(PageLayout, Dates) {
  const struct {
    std::uint32_t packed;
    const char* expected;
  } cases[] = {
      {(15u << 9) | (7u << 5) | 3u, "1995-07-03"},
      {(127u << 9) | (12u << 5) | 31u, "2107-12-31"},
      {0xFFFF0000u | (46u << 9) | (12u << 5) | 22u, "2026-12-22"},  // the high bits are not read
      {(44u << 9) | (2u << 5) | 29u, "2024-02-29"},
      // No date: what the base gives for a date it cannot read, a month or day 0 or
      // beyond its last, 29 February of a year that has none.
      {0, "unknown"},
      {(15u << 9) | (0u << 5) | 3u, "unknown"},
      {(15u << 9) | (7u << 5) | 0u, "unknown"},
      {(15u << 9) | (13u << 5) | 1u, "unknown"},
      {(15u << 9) | (4u << 5) | 31u, "unknown"},
      {(43u << 9) | (2u << 5) | 29u, "unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(iso_date(c.packed), c.expected) << c.packed;
}

// The cases leave the extras at their default, so the rows have no id, link, mark or upload cell.
// Bytes such as \x94 are code page 437 and must come out as UTF-8, here as an o with diaeresis.
TEST(PageLayout, FileRows) {
  const std::uint32_t date = (15u << 9) | (7u << 5) | 3u;
  const struct {
    const char* what;
    FileBlockValues file;
    std::string_view no_desc;
    CodePage page;
    std::string expected;
  } cases[] = {
      {"every column, the description as stored",
       {"LISTER.ZIP", date, 12, 12345, "Sysop", "Lists files.\n  Sorts them."}, "none", CodePage::cp437,
       "<tr><th scope=\"row\">LISTER.ZIP</th><td>Lists files.\n  Sorts them.</td><td>1995-07-03</td>"
       "<td title=\"12345 bytes\">12.1 KB</td><td>12</td><td>Sysop</td></tr>\n"},
      {"texts escaped and converted; trailing line ends and blanks dropped",
       {"A&B<1>.ZIP", date, 0, -1, "J\x94rg \"JJ\"", "\xC9\xCD\xBB <b>\r\n\r\n  "}, "", CodePage::cp437,
       "<tr><th scope=\"row\">A&amp;B&lt;1&gt;.ZIP</th><td>\u2554\u2550\u2557 &lt;b&gt;</td><td>1995-07-03</td>"
       "<td title=\"0 bytes\">0 B</td><td>0</td><td>J\u00F6rg &quot;JJ&quot;</td></tr>\n"},
      {"the whole name where the walk gives it, as long as it is",
       {"A_NAME_THAT_THE_LIST_CUTS_AT_35_BYTE", date, 0, 0, "", "d", "A_NAME_THAT_THE_LIST_CUTS_AT_35_BYTES.ZIP"}, "",
       CodePage::cp437,
       "<tr><th scope=\"row\">A_NAME_THAT_THE_LIST_CUTS_AT_35_BYTES.ZIP</th><td>d</td><td>1995-07-03</td>"
       "<td title=\"0 bytes\">0 B</td><td>0</td><td></td></tr>\n"},
      {"the whole description and the stored download count where the walk gives them",
       {"X", date, 2147483647, 0, "", "cut", "", "the description\nas long as it is", 9223372036854775807}, "",
       CodePage::cp437,
       "<tr><th scope=\"row\">X</th><td>the description\nas long as it is</td><td>1995-07-03</td>"
       "<td title=\"0 bytes\">0 B</td><td>9223372036854775807</td><td></td></tr>\n"},
      {"a download count below 0 shows as 0, and a date that is none as unknown",
       {"X", 0, -3, 0, "", "d", "", "", -3}, "", CodePage::cp437,
       "<tr><th scope=\"row\">X</th><td>d</td><td>unknown</td>"
       "<td title=\"0 bytes\">0 B</td><td>0</td><td></td></tr>\n"},
      {"an empty description shows the NODESC text",
       {"X", date, 1, 1, "", " \n"}, "No <description>", CodePage::utf8,
       "<tr><th scope=\"row\">X</th><td>No &lt;description&gt;</td><td>1995-07-03</td>"
       "<td title=\"1 bytes\">1 B</td><td>1</td><td></td></tr>\n"},
  };
  for (const auto& c : cases) {
    // A fresh buffer for each case, since append_file_row adds to whatever is already there.
    std::string out;
    append_file_row(out, c.file, c.no_desc, c.page);
    EXPECT_EQ(out, c.expected) << c.what;
  }
}

TEST(PageLayout, AreaRowsAndTitles) {
  AreaRecord area;
  area.number = 7;
  area.name = "GAMES";
  // The literal is split after \x84 because a hex escape takes every hex digit that follows, and
  // the d and e of "demos" are hex digits.
  area.description = "Games & \x84" "demos\x93";
  area.file_count = 3;
  area.byte_total = ByteTotal(2048);
  std::string out;
  // Code page 1252 turns 0x84 and 0x93 into the low and high double quotation marks expected
  // below.
  append_area_row(out, area, 2, CodePage::cp1252);
  EXPECT_EQ(out,
            "<tr><th scope=\"row\"><a href=\"area-7.html\">Games &amp; \u201Edemos\u201C</a></th>"
            "<td>3</td><td>2</td><td title=\"2048 bytes\">2.0 KB</td></tr>\n");

  // Emptying first the description, then the name, walks through the fallbacks of area_title down
  // to the number.
  area.description.clear();
  EXPECT_EQ(area_title(area, CodePage::cp437), "GAMES");
  area.name.clear();
  EXPECT_EQ(area_title(area, CodePage::cp437), "Area 7");
  // The sign is kept, so area -3 does not share the page area-3.html with area 3.
  EXPECT_EQ(area_page_name(-3), "area--3.html");
}

// The output starts with two line feeds: the parser drops the first, which append_art added, and
// the second is the art's own. The two at the end are trimmed.
TEST(PageLayout, ArtKeepsALeadingLineFeed) {
  std::string out;
  append_art(out, "\n\xDA\xC4\xBF\n\xC0\xC4\xD9\n\n", CodePage::cp437);
  EXPECT_EQ(out, "<pre class=\"art\">\n\n\u250C\u2500\u2510\n\u2514\u2500\u2518</pre>\n");
}

// The local fields say 09:05 and the instant is 14:05 UTC, which agrees with the offset -05:00 in
// the expected markup. Weekday 4 is Thursday, counted from Sunday as 0.
TEST(PageLayout, TheTimeOfTheList) {
  const std::int64_t instant = 1796306700;  // 2026-12-03 14:05 UTC
  platform::LocalTime listed;
  listed.year = 2026;
  listed.month = 12;
  listed.day = 3;
  listed.hour = 9;
  listed.minute = 5;
  listed.weekday = 4;
  listed.zone_name = "EST";
  EXPECT_EQ(built_in_bottom(listed, instant),
            "<footer>\n<p>Listed <time datetime=\"2026-12-03T09:05-05:00\">Thursday, 2026-12-03, 09:05 (EST)</time>."
            "</p>\n</footer>\n");
  EXPECT_EQ(built_in_plain_bottom(), "");
}

// Covers what RowExtras adds to a row. The upload cell sits between date and size, and the header
// checked further down has its Uploaded column in the same place.
TEST(PageLayout, ARowsAnchorLinkNewMarkAndUploadTime) {
  const std::uint32_t date = (15u << 9) | (7u << 5) | 3u;
  const FileBlockValues file{"GAME.ZIP", date, 4, 300, "Sysop", "A game."};
  const struct {
    const char* what;
    RowExtras extras;
    std::string expected;
  } cases[] = {
      {"anchor and link", {"f-GAME.ZIP", "https://bbs.example.org/files/2/GAME.ZIP", false, {}},
       "<tr id=\"f-GAME.ZIP\"><th scope=\"row\"><a href=\"https://bbs.example.org/files/2/GAME.ZIP\">GAME.ZIP</a>"
       "</th><td>A game.</td><td>1995-07-03</td><td title=\"300 bytes\">300 B</td><td>4</td><td>Sysop</td></tr>\n"},
      {"a new file without a link", {"f-GAME.ZIP", {}, true, {}},
       "<tr id=\"f-GAME.ZIP\"><th scope=\"row\">GAME.ZIP <span class=\"new\">new</span></th><td>A game.</td>"
       "<td>1995-07-03</td><td title=\"300 bytes\">300 B</td><td>4</td><td>Sysop</td></tr>\n"},
      {"the upload time after the date", {"n0-f-GAME.ZIP", {}, false, "<time>T</time>"},
       "<tr id=\"n0-f-GAME.ZIP\"><th scope=\"row\">GAME.ZIP</th><td>A game.</td><td>1995-07-03</td>"
       "<td><time>T</time></td><td title=\"300 bytes\">300 B</td><td>4</td><td>Sysop</td></tr>\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_file_row(out, file, "", CodePage::cp437, c.extras);
    EXPECT_EQ(out, c.expected) << c.what;
  }
  std::string head;
  append_file_table_start(head, true);
  EXPECT_NE(head.find("<table class=\"files news\">"), std::string::npos);
  EXPECT_NE(head.find("<th scope=\"col\" data-sort=\"date\">Date</th><th scope=\"col\" data-sort=\"time\">Uploaded</th>"
                      "<th scope=\"col\" data-sort=\"size\">Size</th><th scope=\"col\" data-sort=\"count\">Downloads</th>"
                      "<th scope=\"col\">Uploader</th>"),
            std::string::npos);
  // The board's name is given already escaped and must come out unchanged; a second escaping would
  // turn &lt; into &amp;lt;.
  std::string heading;
  append_page_heading(heading, "Games", "The &lt;Board&gt;");
  EXPECT_EQ(heading, "<h1><span class=\"board\">The &lt;Board&gt;</span> Games</h1>\n");
}

}  // namespace
}  // namespace web
