/*
 * Splits a text into lines without copying, and finds where a Ctrl-Z cuts it off. TextLines keeps
 * the offsets of the next line feed and carriage return, ends each line at the nearer one, and
 * leaves runs of carriage returns to end_of_return. start_of_next_line applies the same line-end
 * rules to a single offset, but does not stop at a Ctrl-Z.
 */
#include "maintenance/common/text_lines.h"

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = '\x1a';

/// `found`, or `none` for npos.
std::size_t or_none(std::size_t found, std::size_t none) { return found == std::string_view::npos ? none : found; }

/// The end of the line end that the carriage return at `at` starts: after the line feed
/// when only carriage returns stand between them, else just after this one.
std::size_t end_of_return(std::string_view text, std::size_t at, std::size_t& lone_returns_until) {
  if (at < lone_returns_until) return at + 1;
  std::size_t run_end = at;
  while (run_end < text.size() && text[run_end] == kCarriageReturn) ++run_end;
  // In "a\r\r\nb" the return at 1 has its run end at 3, a line feed, so the next line starts at 4.
  // In "a\r\rb" no feed follows: the result is 2, and lone_returns_until becomes 3, which spares
  // the second return the search.
  if (run_end < text.size() && text[run_end] == kLineFeed) return run_end + 1;
  lone_returns_until = run_end;
  return at + 1;
}

}  // namespace

std::string_view text_before_end_of_file(std::string_view bytes) { return bytes.substr(0, bytes.find(kEndOfFile)); }

int line_of_unread_text(std::string_view bytes) {
  const std::size_t end = bytes.find(kEndOfFile);
  if (end == std::string_view::npos) return 0;
  // The length 6 is given because the NUL in the set would otherwise end it early.
  if (bytes.find_first_not_of(std::string_view(" \t\r\n\0\x1a", 6), end) == std::string_view::npos) return 0;
  const std::string_view text = bytes.substr(0, end);
  int lines = 0;
  TextLines reader(text);
  for (std::string_view line; reader.next(line);) ++lines;
  const bool at_line_start = text.empty() || text.back() == kLineFeed || text.back() == kCarriageReturn;
  return at_line_start ? lines + 1 : lines;
}

std::size_t start_of_next_line(std::string_view text, std::size_t at) {
  const std::size_t end = or_none(text.find_first_of("\r\n", at), text.size());
  if (end == text.size()) return end;
  if (text[end] == kLineFeed) return end + 1;
  std::size_t lone_returns_until = 0;
  return end_of_return(text, end, lone_returns_until);
}

TextLines::TextLines(std::string_view bytes)
    : text_(text_before_end_of_file(bytes)),
      feed_(or_none(text_.find(kLineFeed), text_.size())),
      return_(or_none(text_.find(kCarriageReturn), text_.size())) {}

bool TextLines::next(std::string_view& line) {
  const std::size_t size = text_.size();
  if (position_ >= size) return false;
  // An offset still ahead stays valid; only one already passed is searched for again.
  if (feed_ < position_) feed_ = or_none(text_.find(kLineFeed, position_), size);
  if (return_ < position_) return_ = or_none(text_.find(kCarriageReturn, position_), size);
  const std::size_t end = feed_ < return_ ? feed_ : return_;
  line = text_.substr(position_, end - position_);
  if (end == size) {
    position_ = size;
    return !line.empty();
  }
  position_ = text_[end] == kLineFeed ? end + 1 : end_of_return(text_, end, lone_returns_until_);
  return true;
}
