#include "lists/list_layout.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "lists/column_format.h"
#include "lists/kept_description.h"
#include "lists/reflow_description.h"

namespace {

constexpr std::size_t kFileNameWidth = 35;
constexpr std::size_t kFileSizeWidth = 8;
constexpr std::size_t kLabelWidth = 56;
constexpr std::size_t kRowCountWidth = 4;
constexpr std::size_t kRowBytesWidth = 9;
constexpr std::size_t kRuleWidth = 75;
constexpr char kRuleByte = static_cast<char>(0xC4);
constexpr unsigned kDosEpochYear = 1980;

// The fixed parts of a file block, in the order they stand, with their CR LF.
constexpr std::string_view kNameLabel = "File-Name   : ";
constexpr std::string_view kDateLabel = "\r\nFile-Date   : ";
constexpr std::string_view kDownloadsLabel = "         Downloaded  : ";
constexpr std::string_view kSizeLabel = " times\r\nFile-Size   : ";
constexpr std::string_view kUploaderLabel = " Bytes   Uploader    : ";
constexpr std::string_view kDescriptionLabel = "\r\nDescription : ";
constexpr std::string_view kBlockEnd = "\r\n\r\n";
constexpr std::size_t kDateSize = 10;    // MM/DD/YYYY: the year field gives 1980 to 2107
constexpr std::size_t kMaxDigits = 20;   // of a 64-bit value, with its sign
constexpr std::string_view kLineEnd = "\r\n";

char* put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

/// `text` as the list file has it: each line feed as CR LF, as ListFileWriter::write
/// would write it. Room for twice its size.
char* put_text(char* out, std::string_view text) {
  if (text.empty()) return out;
  if (std::memchr(text.data(), '\n', text.size()) == nullptr) return put(out, text);  // the usual case
  for (const char c : text) {
    if (c == '\n') *out++ = '\r';
    *out++ = c;
  }
  return out;
}

char* put_blanks(char* out, std::size_t count) {
  std::memset(out, ' ', count);
  return out + count;
}

/// `value` (below 10,000) as `digits` decimal digits with leading zeros.
char* put_fixed_digits(char* out, unsigned value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + digits;
}

char* put_decimal(char* out, std::int64_t value) { return std::to_chars(out, out + kMaxDigits, value).ptr; }

/// "%Nld": blanks, then the decimal `value`, `width` characters at least.
char* put_right_aligned(char* out, std::int64_t value, std::size_t width) {
  char digits[kMaxDigits];
  const std::size_t size = static_cast<std::size_t>(put_decimal(digits, value) - digits);
  if (size < width) out = put_blanks(out, width - size);
  return put(out, {digits, size});
}

/// The most bytes a block's description takes in `layout`.
std::size_t description_capacity(std::string_view description, std::string_view no_desc, DescLayout layout) {
  if (layout == DescLayout::keep) return kept_description_size(description, no_desc, kLineEnd);
  return reflow_capacity(description, no_desc, kLineEnd);
}

}  // namespace

std::size_t file_block_capacity(const FileBlockValues& file, std::string_view no_desc, DescLayout layout) {
  return kNameLabel.size() + 2 * file.name.size() + kFileNameWidth + kDateLabel.size() + kDateSize +
         kDownloadsLabel.size() + kMaxDigits + kSizeLabel.size() + std::max(kMaxDigits, kFileSizeWidth) +
         kUploaderLabel.size() + 2 * file.uploader.size() + kDescriptionLabel.size() +
         description_capacity(file.description, no_desc, layout) + kBlockEnd.size();
}

char* write_file_block(char* out, const FileBlockValues& file, std::string_view no_desc, DescLayout layout) {
  const std::uint32_t date = file.packed_date & 0xFFFFu;
  const unsigned day = date & 0x1Fu;
  const unsigned month = (date >> 5) & 0x0Fu;
  const unsigned year_field = (date >> 9) & 0x7Fu;

  out = put(out, kNameLabel);
  out = put_text(out, file.name);
  // "%-35s": the blanks count the name's bytes, a line feed as one.
  if (file.name.size() < kFileNameWidth) out = put_blanks(out, kFileNameWidth - file.name.size());
  out = put(out, kDateLabel);
  out = put_fixed_digits(out, month, 2);
  *out++ = '/';
  out = put_fixed_digits(out, day, 2);
  *out++ = '/';
  out = put_fixed_digits(out, kDosEpochYear + year_field, 4);
  out = put(out, kDownloadsLabel);
  out = put_decimal(out, file.downloads);
  out = put(out, kSizeLabel);
  out = put_right_aligned(out, file.size, kFileSizeWidth);
  out = put(out, kUploaderLabel);
  out = put_text(out, file.uploader);
  out = put(out, kDescriptionLabel);
  // Both layouts write their line ends themselves: the re-flow turns line feeds into
  // blanks, so its only line ends are its breaks; the kept layout ends its lines.
  if (layout == DescLayout::keep) {
    out += keep_description_to(file.description, no_desc, kLineEnd, out);
  } else {
    out += reflow_description_to(file.description, no_desc, kLineEnd, out);
  }
  return put(out, kBlockEnd);
}

void append_summary_heading(std::string& out) {
  // "%-56s %5s   %-9s\n" with "File-Area", "FCount", "  FSize"
  append_left_aligned(out, "File-Area", kLabelWidth);
  out += ' ';
  out += "FCount";  // six characters: wider than its field of five, so no blanks
  out += "   ";
  append_left_aligned(out, "  FSize", kRowBytesWidth);
  out += '\n';
}

void append_rule(std::string& out) {
  out.append(kRuleWidth, kRuleByte);
  out += '\n';
}

void append_summary_row(std::string& out, std::string_view label, std::int64_t files, const ByteTotal& bytes) {
  append_left_aligned(out, label, kLabelWidth);
  out += " - ";
  append_right_aligned(out, files, kRowCountWidth);
  out += " - ";
  append_right_aligned(out, bytes, kRowBytesWidth);
  out += '\n';
}

void append_trailer(std::string& out) {
  out += "\n\n                   Allfiles-List generated by Zentrova 1.0\n";
}
