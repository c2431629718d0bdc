/*
 * Feeds rows through AreaTable in the order it needs, measure() for all rows of an area first,
 * then heading() and lines(), and compares the text. The cases carry the byte total past what a
 * signed 64-bit number holds and put a negative size among the rows.
 */
#include "maintenance/commands/file_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

FileRow row(std::int64_t area, std::string name, std::int64_t size) {
  FileRow file;
  file.id = 1;
  file.area = area;
  file.name = std::move(name);
  file.size = size;
  file.file_date = "2026-12-01";
  file.uploader = "Sysop";
  file.listable = 1;
  return file;
}

std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

// The bytes of an area are summed exactly, past 64 bits; a size below 0 shows and
// counts as 0.
TEST(FileTable, AreaBytesAreExactAndSizesBelowZeroAreZero) {
  constexpr std::int64_t kHuge = 5'000'000'000'000'000'000;
  // Two of these make 18,446,744,073,709,551,614; had the -5 of the same case been subtracted, the
  // total would end in 609.
  constexpr std::int64_t kLargest = 9'223'372'036'854'775'807;
  struct Case {
    std::vector<FileRow> rows;
    std::string heading;
  };
  const std::vector<Case> cases = {
      {{row(1, "HUGE1.ISO", kHuge), row(1, "HUGE2.ISO", kHuge)}, "Area 1: 2 files, 10,000,000,000,000,000,000 bytes\n"},
      {{row(2, "A.ISO", kLargest), row(2, "B.ISO", kLargest), row(2, "MINUS.TXT", -5)},
       "Area 2: 3 files, 18,446,744,073,709,551,614 bytes\n"},
      {{row(3, "MINUS.TXT", -5)}, "Area 3: 1 file, 0 bytes\n"},
  };
  for (const Case& c : cases) {
    AreaTable table;
    for (const FileRow& file : c.rows) table.measure(file);
    EXPECT_EQ(first_line(table.heading(c.rows.front().area)), c.heading);
    const std::string minus = table.lines(c.rows.back());
    if (c.rows.back().size < 0) {
      EXPECT_NE(minus.find(" 0  2026-12-01"), std::string::npos) << minus;
    }
  }
}

}  // namespace
