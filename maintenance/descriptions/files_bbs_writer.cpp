/*
 * Builds the list in one pass over the rows: each entry line is put together in a string, then
 * appended to the output, followed by its continuation lines. The parser's own
 * reads_back_on_entry_line decides whether the description may start on the entry line, so writer
 * and reader have to change together. A name that cannot be read back is reported beside the text
 * and does not stop the run.
 */
#include "maintenance/descriptions/files_bbs_writer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

#include "maintenance/common/byte_text.h"
#include "maintenance/common/calendar.h"
#include "maintenance/descriptions/files_bbs_parser.h"

namespace {

constexpr std::size_t kNameField = 12;
constexpr std::string_view kLineEnd = "\r\n";

bool needs_quotes(std::string_view name) {
  if (name.find_first_of(" \t") != std::string_view::npos) return true;
  // The blank stands in for an empty name, on which front() must not be called.
  const char first = name.empty() ? ' ' : name.front();
  return first == '-' || first == '=' || first == '+' || first == '|' || first == '"';
}

}  // namespace

WrittenFilesBbs write_files_bbs(const std::vector<FileRow>& rows, FilesBbsFields fields) {
  WrittenFilesBbs written;
  for (const FileRow& row : rows) {
    std::string line;
    if (needs_quotes(row.name)) {
      if (row.name.find('"') != std::string::npos) written.unreadable_names.push_back(row.name);
      line = "\"" + row.name + "\"";
    } else {
      line = row.name;
    }
    // The quotes count towards the width: an 8-byte name gets 12 - 8 + 1 = 5 blanks, a 12-byte one
    // gets 1.
    line.append(line.size() < kNameField ? kNameField - line.size() + 1 : 1, ' ');
    if (fields.counters) {
      char counter[32];
      // The largest 64-bit count has 19 digits, so brackets, blank and terminator bring it to 23
      // of the 32 bytes.
      std::snprintf(counter, sizeof counter, "[%4lld] ", static_cast<long long>(std::max<std::int64_t>(row.downloads, 0)));
      line += counter;
    }
    std::optional<std::string> date;
    if (fields.dates) date = parse_iso_date(row.file_date);
    if (date) line += *date + " ";

    const std::string_view description = row.description;
    const std::size_t first_end = description.find('\n');
    const std::string_view first_line = description.substr(0, first_end);
    std::string_view continued = description;
    if (reads_back_on_entry_line(first_line, date.value_or(""))) {
      line += first_line;
      continued = first_end == std::string_view::npos ? std::string_view() : description.substr(first_end + 1);
    }
    written.bytes += trim_trailing_blanks(line);
    written.bytes += kLineEnd;
    // An empty description fails the test above as well and leaves nothing to continue, so it gets
    // the entry line alone.
    if (continued.empty()) continue;

    std::size_t start = 0;
    for (;;) {
      const std::size_t end = continued.find('\n', start);
      written.bytes += '+';
      // An empty line inside a description comes out as a lone '+', which keeps its place.
      written.bytes += continued.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
      written.bytes += kLineEnd;
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }
  return written;
}
