#include "maintenance/common/text_lines.h"

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFile = '\x1a';
}  // namespace

std::string_view text_before_end_of_file(std::string_view bytes) { return bytes.substr(0, bytes.find(kEndOfFile)); }

TextLines::TextLines(std::string_view bytes) : rest_(text_before_end_of_file(bytes)) {}

bool TextLines::next(std::string_view& line) {
  if (rest_.empty()) return false;
  const std::size_t feed = rest_.find('\n');
  const bool last = feed == std::string_view::npos;
  line = rest_.substr(0, feed);
  rest_ = last ? std::string_view() : rest_.substr(feed + 1);
  if (!line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
  std::size_t cr = line.find(kCarriageReturn);
  if (cr != std::string_view::npos) {
    without_returns_.clear();
    while (cr != std::string_view::npos) {
      without_returns_.append(line.substr(0, cr));
      line.remove_prefix(cr + 1);
      cr = line.find(kCarriageReturn);
    }
    without_returns_.append(line);
    line = without_returns_;
  }
  return !(last && line.empty());
}
