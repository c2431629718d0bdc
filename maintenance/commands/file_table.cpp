/*
 * Lays out the files of an area as a text table in two passes. measure must first see every row,
 * as it settles the column widths, the file count and the byte total; heading and lines then print
 * with them. Both passes take their texts from cells, so the widths fit what is printed. The
 * description comes last and is neither measured nor padded, and its further lines are set below
 * its first.
 */
#include "maintenance/commands/file_table.h"

#include <algorithm>

#include "maintenance/common/byte_text.h"
#include "maintenance/common/calendar.h"

namespace {

using Cells = std::array<std::string, AreaTable::kColumns>;

constexpr std::array<std::string_view, AreaTable::kColumns> kHeadings = {
    "ID", "NAME", "SIZE", "DATE", "UPLOADED", "DL", "UPLOADER", "LISTED", "DESCRIPTION"};
constexpr std::array<bool, AreaTable::kColumns> kRightAligned = {true,  false, true,  false, false,
                                                                  true,  false, false, false};
constexpr std::string_view kGap = "  ";

Cells cells(const FileRow& row) {
  const std::string first_line = row.description.substr(0, row.description.find('\n'));
  // The order must match kHeadings and kRightAligned, which are read by the same index.
  return {std::to_string(row.id),
          row.name,
          std::to_string(size_or_zero(row.size)),
          row.file_date,
          local_date_time(row.uploaded),
          std::to_string(row.downloads),
          row.uploader,
          row.listable == 1 ? "yes" : "no",
          first_line};
}

// Widths count bytes. "42" in a width of 5 becomes "   42" when right-aligned; a text wider than
// its column is kept whole.
std::string pad(std::string_view text, std::size_t width, bool right) {
  const std::string fill(width > text.size() ? width - text.size() : 0, ' ');
  return right ? fill + std::string(text) : std::string(text) + fill;
}

std::string table_line(const Cells& values, const std::array<std::size_t, AreaTable::kColumns>& width) {
  std::string line;
  for (std::size_t c = 0; c < AreaTable::kColumns; ++c) {
    if (c > 0) line += kGap;
    line += c + 1 == AreaTable::kColumns ? values[c] : pad(values[c], width[c], kRightAligned[c]);
  }
  // An empty description would otherwise leave the gap, and the padding before it, at the end of
  // the line.
  std::string trimmed(trim_trailing_blanks(line));
  trimmed += '\n';
  return trimmed;
}

}  // namespace

void AreaTable::measure(const FileRow& row) {
  // The first row starts the widths from the headings, so that no column becomes narrower than its
  // title.
  if (files_ == 0) {
    for (std::size_t c = 0; c < kColumns; ++c) width_[c] = kHeadings[c].size();
  }
  ++files_;
  bytes_.add(row.size);
  const Cells values = cells(row);
  for (std::size_t c = 0; c + 1 < kColumns; ++c) width_[c] = std::max(width_[c], values[c].size());
}

std::string AreaTable::heading(std::int64_t area) const {
  Cells headings;
  for (std::size_t c = 0; c < kColumns; ++c) headings[c] = std::string(kHeadings[c]);
  return "Area " + std::to_string(area) + ": " + std::to_string(files_) + (files_ == 1 ? " file, " : " files, ") +
         with_thousands(bytes_.decimal()) + " bytes\n" + table_line(headings, width_);
}

std::string AreaTable::lines(const FileRow& row) const {
  std::string out = table_line(cells(row), width_);
  std::size_t description_column = 0;
  // Widths of 2 and 4 before the description would put it at (2 + 2) + (4 + 2) = 10.
  for (std::size_t c = 0; c + 1 < kColumns; ++c) description_column += width_[c] + kGap.size();
  const std::string_view description = row.description;
  std::size_t start = description.find('\n');
  // `start` is at the line break before the line to print. In "a\nb\nc" it is 1 and then 3, which
  // gives "b" and "c"; without a break the loop does not run.
  while (start != std::string_view::npos) {
    const std::size_t end = description.find('\n', start + 1);
    const std::string_view next = description.substr(start + 1, end == std::string_view::npos ? end : end - start - 1);
    out += trim_trailing_blanks(std::string(description_column, ' ') + std::string(next));
    out += '\n';
    start = end;
  }
  return out;
}

std::string empty_table(bool one_area, std::int64_t area) {
  return one_area ? "Area " + std::to_string(area) + " holds no files.\n" : std::string("The base holds no files.\n");
}

std::string with_thousands(std::string_view digits) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: "1234567" gets one with 6 and
    // with 3 left, "1,234,567". The test of i keeps "123" from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}
