#include "maintenance/commands/file_table.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "maintenance/common/byte_text.h"

namespace {

constexpr std::size_t kColumns = 8;
constexpr std::array<std::string_view, kColumns> kHeadings = {"ID",       "NAME",   "SIZE",       "DATE",
                                                               "DL",       "UPLOADER", "LISTED", "DESCRIPTION"};
constexpr std::array<bool, kColumns> kRightAligned = {true, false, true, false, true, false, false, false};
constexpr std::string_view kGap = "  ";

std::array<std::string, kColumns> cells(const FileRow& row) {
  const std::string first_line = row.description.substr(0, row.description.find('\n'));
  return {std::to_string(row.id), row.name,     std::to_string(row.size), row.file_date, std::to_string(row.downloads),
          row.uploader,          row.listable == 1 ? "yes" : "no", first_line};
}

std::string pad(std::string_view text, std::size_t width, bool right) {
  const std::string fill(width > text.size() ? width - text.size() : 0, ' ');
  return right ? fill + std::string(text) : std::string(text) + fill;
}

void append_area(std::string& out, std::int64_t area, const std::vector<const FileRow*>& rows) {
  std::int64_t bytes = 0;
  for (const FileRow* row : rows) bytes += row->size;
  out += "Area " + std::to_string(area) + ": " + std::to_string(rows.size()) + (rows.size() == 1 ? " file, " : " files, ") +
         with_thousands(bytes) + " bytes\n";

  std::array<std::size_t, kColumns> width{};
  for (std::size_t c = 0; c < kColumns; ++c) width[c] = kHeadings[c].size();
  for (const FileRow* row : rows) {
    const auto values = cells(*row);
    for (std::size_t c = 0; c < kColumns; ++c) width[c] = std::max(width[c], values[c].size());
  }
  std::size_t description_column = 0;
  for (std::size_t c = 0; c + 1 < kColumns; ++c) description_column += width[c] + kGap.size();

  const auto append_line = [&](const std::array<std::string, kColumns>& values) {
    std::string line;
    for (std::size_t c = 0; c < kColumns; ++c) {
      if (c > 0) line += kGap;
      line += c + 1 == kColumns ? values[c] : pad(values[c], width[c], kRightAligned[c]);
    }
    out += trim_trailing_blanks(line);
    out += '\n';
  };
  std::array<std::string, kColumns> heading;
  for (std::size_t c = 0; c < kColumns; ++c) heading[c] = std::string(kHeadings[c]);
  append_line(heading);
  for (const FileRow* row : rows) {
    append_line(cells(*row));
    std::size_t start = row->description.find('\n');
    while (start != std::string::npos) {
      const std::size_t end = row->description.find('\n', start + 1);
      const std::string_view next = std::string_view(row->description).substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
      out += trim_trailing_blanks(std::string(description_column, ' ') + std::string(next));
      out += '\n';
      start = end;
    }
  }
}

}  // namespace

std::string with_thousands(std::int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return value < 0 ? "-" + grouped : grouped;
}

std::string format_file_table(const std::vector<FileRow>& rows, std::optional<std::int64_t> area) {
  if (rows.empty()) {
    return area ? "Area " + std::to_string(*area) + " holds no files.\n" : std::string("The base holds no files.\n");
  }
  std::string out;
  std::size_t start = 0;
  while (start < rows.size()) {
    std::size_t end = start;
    std::vector<const FileRow*> block;
    while (end < rows.size() && rows[end].area == rows[start].area) block.push_back(&rows[end++]);
    if (start > 0) out += '\n';
    append_area(out, rows[start].area, block);
    start = end;
  }
  return out;
}
