#include "maintenance/descriptions/files_bbs_parser.h"
// The conventions of FILES.BBS read here, as they occur in real files:
//
// Text: a Ctrl-Z ends the file; lines end at LF, CR LF or a CR alone (text_lines.h).
// Columns are counted from 0 here; a tab advances to the next multiple of 8.
//
// Entry line: a line whose first byte is none of blank, tab, '-' and '='.
//   - Name: in double quotes when the line starts with one (names with blanks), else
//     up to the first blank or tab. When the directory's names are known and the name
//     is none of them, but the name with the next word or words (each after a single
//     blank, three at most) is, that longer name is taken: an unquoted name with a
//     blank in it, as some lists write it into a padded field.
//   - Blanks or tabs, then optionally a download counter "[", blanks, digits, blanks,
//     "]", which gives the file's downloads and is no part of the description.
//   - Then optionally a size and a date, or a date, a time and a size, as list
//     programs write them ("1100365  08-23-94", "12/15/2010 06:56 PM  8447 Bytes");
//     they are no part of the description, and the date is handed on as written. A
//     date must be there; a number alone is description.
//   - The rest of the line is the first line of the description, and the column in
//     which it starts is the entry's description column.
// Continuation line, joining the open entry's description after a line feed:
//   - a '+' or '|' marker in column 0, or after blanks that reach less far than the
//     description column: the text is everything after the marker;
//   - otherwise a line indented at least to the description column: the text is the
//     line from that column on (deeper indentation stays, as in boxes of DIZ art).
//     When the entry line holds no description, the first indented line sets the
//     column for the lines that follow, and a marker is only seen in column 0.
// Comment: every other line, and it ends the open entry: an empty or blank line; a line
//   starting with '-' or '=' (rulers, underlines); an indented line before the first
//   entry or after a comment, or one indented less than the description column (rulers
//   of dashes between entries); a marker line with no entry open.
// A line starting with '-' or '+' stays a ruler, comment or continuation even when its
//   first word is the name of a file of the directory ("-README.TXT  Read me"); such a
//   line is told to the caller, since its writer most likely meant an entry (a quoted
//   name makes it one).
// Descriptions come out normalised (description_text.h): trailing blanks dropped, no
// empty lines at the start or the end.
//
// Reading in parts: a line whose first byte is none of blank, tab, '+', '|' and
// carriage return ends the open entry, whatever came before it, and leaves nothing of
// the lines before it in force: it is a comment (an empty line, '-', '='), or it starts
// an entry afresh. A part of the file that starts with such a line is read by a reader
// of its own to the entries that the whole file's reader finds there.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "maintenance/common/byte_text.h"
#include "maintenance/common/text_lines.h"
#include "maintenance/descriptions/description_text.h"
#include "maintenance/descriptions/leading_name.h"

namespace {

constexpr std::size_t kTabWidth = 8;
constexpr int kLongestNameBlanks = 3;  // blanks that an unquoted name may hold

std::size_t advance_column(std::size_t column, char c) {
  return c == '\t' ? (column / kTabWidth + 1) * kTabWidth : column + 1;
}

struct Indent {
  std::size_t bytes = 0;
  std::size_t column = 0;
};

Indent leading_indent(std::string_view line) {
  Indent indent;
  while (indent.bytes < line.size() && is_blank_or_tab(line[indent.bytes])) {
    indent.column = advance_column(indent.column, line[indent.bytes]);
    ++indent.bytes;
  }
  return indent;
}

std::size_t column_of(std::string_view line, std::size_t offset) {
  std::size_t column = 0;
  for (std::size_t i = 0; i < offset && i < line.size(); ++i) column = advance_column(column, line[i]);
  return column;
}

/// The line from visual column `column` on, passing over the blanks and tabs before it.
std::string_view text_from_column(std::string_view line, std::size_t column) {
  std::size_t i = 0;
  std::size_t at = 0;
  while (i < line.size() && at < column && is_blank_or_tab(line[i])) {
    at = advance_column(at, line[i]);
    ++i;
  }
  return line.substr(i);
}

std::size_t skip_blanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && is_blank_or_tab(text[pos])) ++pos;
  return pos;
}

struct Word {
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::optional<Word> word_at(std::string_view text, std::size_t pos) {
  pos = skip_blanks(text, pos);
  if (pos >= text.size()) return std::nullopt;
  std::size_t end = pos;
  while (end < text.size() && !is_blank_or_tab(text[end])) ++end;
  return Word{pos, end};
}

/// Reads 1 to `max` digits at `pos`; the number of digits read, 0 when none.
std::size_t digits_at(std::string_view text, std::size_t pos, std::size_t max) {
  std::size_t n = 0;
  while (pos + n < text.size() && n < max && is_ascii_digit(text[pos + n])) ++n;
  return n;
}

bool is_date_separator(char c) { return c == '-' || c == '/' || c == '.'; }

/// 12-31-99, 12/31/1999, 31.12.99, 1999-12-31.
bool is_date(std::string_view w) {
  const std::size_t a = digits_at(w, 0, 4);
  if (a == 0 || a == 3 || a >= w.size() || !is_date_separator(w[a])) return false;
  const std::size_t b = digits_at(w, a + 1, 2);
  const std::size_t second_end = a + 1 + b;
  if (b == 0 || second_end >= w.size() || w[second_end] != w[a]) return false;
  const std::size_t c = digits_at(w, second_end + 1, 4);
  if (second_end + 1 + c != w.size()) return false;
  if (a == 4) return c >= 1 && c <= 2;  // year first
  return c == 2 || c == 4;
}

bool is_am_pm(std::string_view w) {
  return equal_ignoring_ascii_case(w, "am") || equal_ignoring_ascii_case(w, "pm");
}

/// 6:56, 18:56, 06:56:12, optionally with am/pm (or a/p) attached.
bool is_time(std::string_view w) {
  const std::size_t h = digits_at(w, 0, 2);
  if (h == 0 || h >= w.size() || w[h] != ':') return false;
  std::size_t pos = h + 1;
  if (digits_at(w, pos, 2) != 2) return false;
  pos += 2;
  if (pos < w.size() && w[pos] == ':') {
    if (digits_at(w, pos + 1, 2) != 2) return false;
    pos += 3;
  }
  const std::string_view rest = w.substr(pos);
  return rest.empty() || is_am_pm(rest) || equal_ignoring_ascii_case(rest, "a") ||
         equal_ignoring_ascii_case(rest, "p");
}

bool is_size_unit(std::string_view w) {
  for (std::string_view unit : {"bytes", "byte", "b", "k", "kb", "m", "mb"}) {
    if (equal_ignoring_ascii_case(w, unit)) return true;
  }
  return false;
}

/// 8447, 1,100,365; a unit may be attached (512K, 1.2MB). `has_unit` tells which.
bool is_size(std::string_view w, bool& has_unit) {
  std::size_t pos = digits_at(w, 0, w.size());
  if (pos == 0) return false;
  while (pos < w.size() && (w[pos] == ',' || w[pos] == '.') && pos + 1 < w.size() && is_ascii_digit(w[pos + 1])) {
    pos += 1 + digits_at(w, pos + 1, w.size());
  }
  const std::string_view rest = w.substr(pos);
  has_unit = !rest.empty();
  return rest.empty() || is_size_unit(rest);
}

/// The end of a size/date group at the start of `text`, 0 when there is none:
/// [size] date [time [am|pm]] [size [unit]]; the trailing size only with a unit or at
/// the end of the line, so that a description starting with a number keeps it.
/// `date`, when given, receives the date as written.
std::size_t size_date_prefix_end(std::string_view text, std::string_view* date = nullptr) {
  std::optional<Word> w = word_at(text, 0);
  if (!w) return 0;
  bool unit = false;
  const auto word = [&](const Word& x) { return text.substr(x.begin, x.end - x.begin); };
  if (is_size(word(*w), unit)) {
    w = word_at(text, w->end);
    if (!w) return 0;
  }
  if (!is_date(word(*w))) return 0;
  if (date != nullptr) *date = word(*w);
  std::size_t end = w->end;

  if (auto t = word_at(text, end); t && is_time(word(*t))) {
    end = t->end;
    if (auto ampm = word_at(text, end); ampm && is_am_pm(word(*ampm))) end = ampm->end;
  }
  if (auto s = word_at(text, end); s && is_size(word(*s), unit)) {
    const std::optional<Word> after = word_at(text, s->end);
    if (after && is_size_unit(word(*after))) {
      end = after->end;
    } else if (unit || !after) {
      end = s->end;
    }
  }
  return end;
}

/// A counter "[ 12]" at `pos`: its end and value.
std::optional<std::pair<std::size_t, std::int64_t>> counter_at(std::string_view text, std::size_t pos) {
  if (pos >= text.size() || text[pos] != '[') return std::nullopt;
  std::size_t p = skip_blanks(text, pos + 1);
  const std::size_t n = digits_at(text, p, text.size());
  if (n == 0) return std::nullopt;
  std::int64_t value = 0;
  for (std::size_t i = p; i < p + n; ++i) {
    const int digit = text[i] - '0';
    value = value > (std::numeric_limits<std::int64_t>::max() - digit) / 10
                ? std::numeric_limits<std::int64_t>::max()
                : value * 10 + digit;
  }
  p = skip_blanks(text, p + n);
  if (p >= text.size() || text[p] != ']') return std::nullopt;
  ++p;
  if (p < text.size() && !is_blank_or_tab(text[p])) return std::nullopt;
  return std::make_pair(p, value);
}

class FilesBbsReader {
 public:
  FilesBbsReader(const CaseFoldedNames* directory_names, const DescriptionEntrySink& sink,
                 const NameLikeLineSink& name_like)
      : directory_names_(directory_names), sink_(sink), name_like_(name_like) {}

  void read_line(std::string_view line, int number) {
    const Indent indent = leading_indent(line);
    if (indent.bytes == line.size()) {  // empty or blank
      close_entry();
      return;
    }
    const char first = line[indent.bytes];
    if (open_ && continues(indent, first, line)) {
      if (indent.bytes == 0 && first == '+') tell_name_like(line, number, name_);
      return;
    }
    close_entry();
    if (indent.bytes == 0 && (first == '-' || first == '+')) tell_name_like(line, number, {});
    // An indented line that continues nothing, a ruler, a marker with no entry open.
    if (indent.bytes > 0 || first == '-' || first == '=' || first == '+' || first == '|') return;
    start_entry(line, number);
  }

  void finish() { close_entry(); }

 private:
  bool continues(const Indent& indent, char first, std::string_view line) {
    const bool marker = first == '+' || first == '|';
    if (marker && (indent.column == 0 || (column_ && indent.column < *column_))) {
      description_.add_line(line.substr(indent.bytes + 1));
      return true;
    }
    if (indent.column > 0 && (!column_ || indent.column >= *column_)) {
      if (!column_) column_ = indent.column;
      description_.add_line(text_from_column(line, *column_));
      return true;
    }
    return false;
  }

  void start_entry(std::string_view line, int number) {
    std::optional<LeadingName> lead = leading_name(line);
    if (!lead) return;
    name_number_ = CaseFoldedNames::npos;
    if (directory_names_ != nullptr) {
      name_number_ = directory_names_->find(lead->name);
      if (name_number_ == CaseFoldedNames::npos && !lead->quoted) name_number_ = widen_to_known_name(line, *lead);
    }
    // The line may live in a buffer of the line reader that the next line reuses.
    name_.assign(lead->name);
    line_ = number;
    downloads_.reset();

    std::size_t pos = skip_blanks(line, lead->end);
    if (auto counter = counter_at(line, pos)) {
      downloads_ = counter->second;
      pos = skip_blanks(line, counter->first);
    }
    date_.clear();
    std::string_view date;
    if (const std::size_t end = size_date_prefix_end(line.substr(pos), &date); end > 0) {
      date_.assign(date);
      pos = skip_blanks(line, pos + end);
    }
    description_.clear();
    column_.reset();
    const std::string_view text = trim_trailing_blanks(line.substr(pos));
    if (!text.empty()) {
      description_.add_line(text);
      column_ = column_of(line, pos);
    }
    open_ = true;
  }

  /// An unquoted name that is none of the directory's names: when it makes one with
  /// the words after it, `lead` widened to that name, and its number; else npos.
  std::size_t widen_to_known_name(std::string_view line, LeadingName& lead) const {
    std::size_t end = lead.end;
    for (int blanks = 0; blanks < kLongestNameBlanks; ++blanks) {
      if (end + 1 >= line.size() || line[end] != ' ' || is_blank_or_tab(line[end + 1])) break;
      std::size_t next = end + 1;
      while (next < line.size() && !is_blank_or_tab(line[next])) ++next;
      const std::string_view candidate = line.substr(0, next);
      if (const std::size_t number = directory_names_->find(candidate); number != CaseFoldedNames::npos) {
        lead.name = candidate;
        lead.end = next;
        return number;
      }
      end = next;
    }
    return CaseFoldedNames::npos;
  }

  /// Tells `name_like_` of the line when its first word names a file of the directory.
  void tell_name_like(std::string_view line, int number, std::string_view continued) const {
    if (!name_like_ || directory_names_ == nullptr) return;
    std::optional<LeadingName> lead = leading_name(line);
    if (!lead) return;
    if (directory_names_->find(lead->name) == CaseFoldedNames::npos &&
        widen_to_known_name(line, *lead) == CaseFoldedNames::npos) {
      return;
    }
    name_like_(NameLikeLine{number, lead->name, continued});
  }

  void close_entry() {
    if (!open_) return;
    sink_(DescriptionEntryView{name_, description_.text(), downloads_, line_, name_number_, date_, description_.cut()});
    description_.clear();
    column_.reset();
    open_ = false;
  }

  const CaseFoldedNames* directory_names_;
  const DescriptionEntrySink& sink_;
  const NameLikeLineSink& name_like_;
  // The open entry: its name, line number, counter and description so far.
  bool open_ = false;
  std::string name_;
  int line_ = 0;
  std::optional<std::int64_t> downloads_;
  std::string date_;  ///< as written on the entry line
  std::size_t name_number_ = CaseFoldedNames::npos;
  DescriptionBuilder description_;
  std::optional<std::size_t> column_;
};

}  // namespace

int read_files_bbs(std::string_view bytes, const CaseFoldedNames* directory_names, const DescriptionEntrySink& sink,
                   const NameLikeLineSink& name_like) {
  FilesBbsReader reader(directory_names, sink, name_like);
  TextLines lines(bytes);
  int number = 0;
  for (std::string_view line; lines.next(line);) reader.read_line(line, ++number);
  reader.finish();
  return number;
}

std::vector<std::string_view> cut_files_bbs(std::string_view bytes, std::size_t parts) {
  const auto ends_what_came_before = [](char first) {
    return first != ' ' && first != '\t' && first != '+' && first != '|' && first != '\r';
  };
  bytes = text_before_end_of_file(bytes);
  std::vector<std::string_view> cut;
  std::size_t begin = 0;
  for (std::size_t part = 1; part < parts; ++part) {
    // The next part starts at the first line after this part's share of the bytes that
    // ends what came before it (see the rules at the top).
    std::size_t next = std::string_view::npos;
    for (std::size_t start = start_of_next_line(bytes, std::max(begin, bytes.size() / parts * part));
         start < bytes.size(); start = start_of_next_line(bytes, start)) {
      if (ends_what_came_before(bytes[start])) {
        next = start;
        break;
      }
    }
    if (next == std::string_view::npos) break;
    cut.push_back(bytes.substr(begin, next - begin));
    begin = next;
  }
  cut.push_back(bytes.substr(begin));
  return cut;
}

std::vector<DescriptionEntry> parse_files_bbs(std::string_view bytes, const CaseFoldedNames* directory_names) {
  std::vector<DescriptionEntry> entries;
  read_files_bbs(bytes, directory_names, collect_into(entries));
  return entries;
}

bool reads_back_on_entry_line(std::string_view text, std::string_view date) {
  if (text.empty() || is_blank_or_tab(text.front())) return false;
  if (!date.empty()) {
    const std::string written = std::string(date) + " " + std::string(text);
    return size_date_prefix_end(written) == date.size();
  }
  if (counter_at(text, 0)) return false;
  return size_date_prefix_end(text) == 0;
}
