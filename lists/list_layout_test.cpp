#include "lists/list_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kHuge = 5'000'000'000'000'000'000;

std::string blanks(std::size_t n) { return std::string(n, ' '); }

std::string crlf_lines(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "\r\n";
  return text;
}

constexpr std::uint32_t pack(unsigned year, unsigned month, unsigned day) {
  return ((year - 1980) << 9) | (month << 5) | day;
}

/// The block, written into room of exactly its capacity (so that the sanitizers see
/// any overrun).
std::string block(const FileBlockValues& values, std::string_view no_desc = "",
                  DescLayout layout = DescLayout::flow) {
  std::vector<char> room(file_block_capacity(values, no_desc, layout));
  const char* const begin = room.data();
  const char* const end = write_file_block(room.data(), values, no_desc, layout);
  EXPECT_LE(end, begin + room.size());
  return std::string(begin, end);
}

/// The second line of a block (the one with the date).
std::string date_line(const std::string& text) {
  const std::size_t start = text.find("\r\n") + 2;
  return text.substr(start, text.find("\r\n", start) - start);
}

TEST(ListLayout, FileBlockDates) {
  struct Case {
    const char* what;
    std::uint32_t packed;
    std::string date;
  };
  const std::vector<Case> cases = {
      {"3 July 1995 shows the full year", pack(1995, 7, 3), "07/03/1995"},
      {"a year of the 1980s", pack(1985, 12, 31), "12/31/1985"},
      {"a date that packs as 0", 0, "00/00/1980"},
      {"the high 16 bits are not read", 0xABCD0000u | pack(2024, 2, 29), "02/29/2024"},
      {"largest year field", pack(2107, 1, 1), "01/01/2107"},
  };
  for (const Case& c : cases) {
    const std::string text = block({.name = "A.ZIP", .packed_date = c.packed, .downloads = 7, .size = 1,
                                    .uploader = "Sysop", .description = "d"});
    EXPECT_EQ(date_line(text), "File-Date   : " + c.date + "         Downloaded  : 7 times") << c.what;
  }
}

// The block is in the list file's own bytes: CR LF line ends.
TEST(ListLayout, FileBlockColumns) {
  EXPECT_EQ(block({.name = "TOOLS.ZIP", .packed_date = pack(1995, 7, 3), .downloads = 12, .size = 123456,
                   .uploader = "John Doe", .description = "Some tools"}),
            "File-Name   : TOOLS.ZIP" + blanks(26) +
                "\r\n"
                "File-Date   : 07/03/1995         Downloaded  : 12 times\r\n"
                "File-Size   :   123456 Bytes   Uploader    : John Doe\r\n"
                "Description : Some tools\r\n"
                "\r\n");
  // A 35-character name fills its column; a size beyond 32 bits shifts the rest of its line.
  const std::string name35 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";
  EXPECT_EQ(block({.name = name35, .packed_date = 0, .downloads = 0, .size = 5'000'000'000, .uploader = "",
                   .description = ""}),
            "File-Name   : " + name35 +
                "\r\n"
                "File-Date   : 00/00/1980         Downloaded  : 0 times\r\n"
                "File-Size   : 5000000000 Bytes   Uploader    : \r\n"
                "Description : \r\n"
                "\r\n");
  // The widest value of every field at once: the most room a block takes.
  const std::string long_text = std::string(5000, 'w') + " " + std::string(100, 'x');
  std::string nine_breaks;
  for (int i = 0; i < 9; ++i) nine_breaks += "\r\n" + blanks(13);
  EXPECT_EQ(block({.name = std::string(35, '\n'), .packed_date = 0xFFFF, .downloads = INT32_MIN,
                   .size = INT64_MIN, .uploader = std::string(59, '\n'), .description = long_text}),
            "File-Name   : " + crlf_lines(35) +
                "\r\n"
                "File-Date   : 15/31/2107         Downloaded  : -2147483648 times\r\n"
                "File-Size   : -9223372036854775808 Bytes   Uploader    : " +
                crlf_lines(59) + "\r\nDescription : " + long_text + nine_breaks + "\r\n\r\n");
}

// Line feeds in a name or an uploader become CR LF, as the writer makes of every line
// feed; the name's blanks count the line feed as one character. Carriage returns and
// other bytes stay as they are, and an empty description gives NODESC, re-flowed.
TEST(ListLayout, FileBlockTextsInTheListFileBytes) {
  EXPECT_EQ(block({.name = "A\nB\r\nC", .packed_date = 0, .downloads = 1, .size = 2, .uploader = "Jo\nhn\r",
                   .description = ""},
                  "  No   description\n "),
            "File-Name   : A\r\nB\r\r\nC" + blanks(29) +
                "\r\n"
                "File-Date   : 00/00/1980         Downloaded  : 1 times\r\n"
                "File-Size   :        2 Bytes   Uploader    : Jo\r\nhn\r\r\n"
                "Description : No description\r\n"
                "\r\n");
}

// In the kept layout each stored line of the description is a line of the block under
// the description column, with CR LF; the NODESC text stands in as in the re-flow.
TEST(ListLayout, FileBlockWithTheDescriptionsLinesKept) {
  const std::string head =
      "File-Name   : ART.ZIP" + blanks(28) +
      "\r\n"
      "File-Date   : 07/03/1995         Downloaded  : 1 times\r\n"
      "File-Size   :        2 Bytes   Uploader    : Sysop\r\n";
  EXPECT_EQ(block({.name = "ART.ZIP", .packed_date = pack(1995, 7, 3), .downloads = 1, .size = 2,
                   .uploader = "Sysop", .description = "\xC9\xCD\xBB\n\xBA \xBA art\n\n  by Joe\n\n"},
                  "", DescLayout::keep),
            head + "Description : \xC9\xCD\xBB\r\n" + blanks(14) + "\xBA \xBA art\r\n\r\n" + blanks(14) +
                "  by Joe\r\n\r\n");
  EXPECT_EQ(block({.name = "ART.ZIP", .packed_date = pack(1995, 7, 3), .downloads = 1, .size = 2,
                   .uploader = "Sysop", .description = ""},
                  "No description", DescLayout::keep),
            head + "Description : No description\r\n\r\n");
}

TEST(ListLayout, SummaryTable) {
  std::string out;
  append_summary_heading(out);
  EXPECT_EQ(out, "File-Area" + blanks(47) + " FCount     FSize  \n");
  EXPECT_EQ(out.size(), 76u);  // 75 columns and the line end

  out.clear();
  append_rule(out);
  EXPECT_EQ(out, std::string(75, '\xC4') + "\n");

  struct Row {
    std::string label;
    std::int64_t files;
    std::vector<std::int64_t> sizes;  // of the files that the total counts
    std::string expected;
  };
  const std::vector<Row> rows = {
      {"Utilities for DOS", 3, {700}, "Utilities for DOS" + blanks(39) + " -    3 -       700\n"},
      {"Sum", 0, {}, "Sum" + blanks(53) + " -    0 -         0\n"},
      {"Wide", 12345, {9'876'543'210}, "Wide" + blanks(52) + " - 12345 - 9876543210\n"},
      {std::string(60, 'L'), 1, {1}, std::string(60, 'L') + " -    1 -         1\n"},
      {"Beyond 64 bits", 4, {kHuge, kHuge, kHuge, kHuge}, "Beyond 64 bits" + blanks(42) + " -    4 - 20000000000000000000\n"},
  };
  for (const Row& row : rows) {
    out.clear();
    ByteTotal bytes;
    for (const std::int64_t size : row.sizes) bytes.add(size);
    append_summary_row(out, row.label, row.files, bytes);
    EXPECT_EQ(out, row.expected) << row.label;
  }

  out.clear();
  append_trailer(out);
  EXPECT_EQ(out, "\n\n" + blanks(19) + "Allfiles-List generated by Zentrova 1.0\n");
}

}  // namespace
