// The kept layout of a file description for the "Description : " line of a list, for
// descriptions that are drawn rather than written (FILE_ID.DIZ boxes, CP437 art).
//
// Rule:
//  - An empty description is replaced by the NODESC text.
//  - The stored lines are the pieces between line feeds. Lines at the end that show
//    nothing (empty, or blanks and tabs only) are dropped; a text of nothing else
//    gives the empty text.
//  - Each line is shown as stored, every byte as it is (code page 437 art, a leading
//    indent, runs of blanks), with two exceptions that keep a drawing as it was drawn
//    in the list's own columns: a tab becomes the blanks up to the next multiple of 8
//    columns of the stored line (left as it is, it would jump to a tab stop of the
//    list's line, which begins 14 columns further right), and the blanks at the end of
//    a line, which show nothing, are dropped. A line that shows nothing is an empty
//    line.
//  - The first line follows "Description : " (14 columns); every further line begins
//    with 14 blanks, so that all of them start in the same column; an empty line has
//    no blanks at all. That leaves 65 of the list's 79 columns for a line's text. A
//    byte is a column, as everywhere in the lists (one byte a character of the board's
//    code page), except in a description that is valid UTF-8 and holds characters of
//    more than one byte: there a character is a column, so that art stored as UTF-8
//    keeps its shape too, and a line is never cut inside a character.
//  - A line longer than 65 columns is wrapped: it breaks at its last blank within the
//    first 66 columns, the blanks there are dropped, and the rest goes on in a line of
//    its own under the description column, wrapped the same way. Where there is no
//    such blank after the line's first visible byte (a word or a rule of art longer
//    than the line), the line is cut after 65 columns and the rest goes on in the next
//    line likewise: a caller reads a long name or address whole across two lines
//    rather than lose its end, and nothing but blanks is ever left out.
//
// The layout is made in one pass over the text, into a counter first (the room a block
// asks for) and then into the list's buffer.
#include "lists/kept_description.h"

#include <algorithm>
#include <cstring>

#include "codepage/code_page.h"

namespace {

constexpr std::size_t kIndent = 14;           // "Description : ", and the indent of every further line
constexpr std::size_t kWidth = 79 - kIndent;  // the columns of a line's text
constexpr std::size_t kTabStop = 8;

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

/// Whether `text` is valid UTF-8 (no overlong forms, no surrogates, nothing beyond
/// U+10FFFF) with at least one character of more than one byte.
bool is_multibyte_utf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  bool multibyte = false;
  for (std::size_t i = 0; i < text.size();) {
    if (bytes[i] < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = codepage::utf8_sequence_length(bytes + i, text.size() - i);
    if (length == 0) return false;
    multibyte = true;
    i += length;
  }
  return multibyte;
}

/// How a text's columns are counted: a byte each, or a UTF-8 character each.
struct Columns {
  bool utf8;
  bool starts_column(char c) const { return !utf8 || !is_continuation(static_cast<unsigned char>(c)); }
  /// The byte offset after the first `columns` columns of `line` (or its end).
  std::size_t offset_after(std::string_view line, std::size_t columns) const {
    if (!utf8) return std::min(columns, line.size());
    std::size_t seen = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (starts_column(line[i]) && seen++ == columns) return i;
    }
    return line.size();
  }
};

/// A stored line as it shows: its tabs expanded (into `room`, when it has any) and its
/// trailing blanks dropped.
std::string_view shown_line(std::string_view line, const Columns& columns, std::string& room) {
  if (line.find('\t') != std::string_view::npos) {
    room.clear();
    std::size_t column = 0;
    for (const char c : line) {
      if (c == '\t') {
        const std::size_t blanks = kTabStop - column % kTabStop;
        room.append(blanks, ' ');
        column += blanks;
      } else {
        room.push_back(c);
        if (columns.starts_column(c)) ++column;
      }
    }
    line = room;
  }
  const std::size_t last = line.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : line.substr(0, last + 1);
}

/// Hands each line of the layout to `sink.line(text, first)`, in order; `text` is
/// empty for an empty line.
template <typename Sink>
void lay_out(std::string_view description, std::string_view no_desc, Sink& sink) {
  std::string_view text = description.empty() ? no_desc : description;
  const std::size_t last_shown = text.find_last_not_of(" \t\n");
  if (last_shown == std::string_view::npos) return;
  text = text.substr(0, text.find('\n', last_shown));
  const Columns columns{is_multibyte_utf8(text)};

  std::string room;
  bool first = true;
  const auto emit = [&](std::string_view line) {
    sink.line(line.find_first_not_of(' ') == std::string_view::npos ? std::string_view() : line, first);
    first = false;
  };
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = shown_line(text.substr(start, end - start), columns, room);
    if (line.empty()) emit(line);
    while (!line.empty()) {
      // The first byte past 65 columns; none: the line fits.
      const std::size_t limit = columns.offset_after(line, kWidth);
      if (limit == line.size()) {
        emit(line);
        break;
      }
      // The line ends with a visible byte, so `indent` lies within it.
      const std::size_t indent = line.find_first_not_of(' ');
      std::size_t cut = limit;
      std::size_t rest = limit;
      for (std::size_t at = limit; at > indent; --at) {
        if (line[at] == ' ') {
          cut = line.find_last_not_of(' ', at) + 1;
          rest = line.find_first_not_of(' ', at);
          break;
        }
      }
      emit(line.substr(0, cut));
      line = line.substr(rest);
    }
    if (end == text.size()) break;
    start = end + 1;
  }
}

struct Counter {
  std::size_t line_end;
  std::size_t size = 0;
  void line(std::string_view text, bool first) {
    if (!first) size += line_end + (text.empty() ? 0 : kIndent);
    size += text.size();
  }
};

struct Writer {
  std::string_view line_end;
  char* out;
  std::size_t size = 0;
  void line(std::string_view text, bool first) {
    if (!first) {
      put(line_end);
      if (!text.empty()) {
        std::memset(out + size, ' ', kIndent);
        size += kIndent;
      }
    }
    put(text);
  }
  void put(std::string_view text) {
    if (text.empty()) return;
    std::memcpy(out + size, text.data(), text.size());
    size += text.size();
  }
};

}  // namespace

std::size_t kept_description_size(std::string_view description, std::string_view no_desc,
                                  std::string_view line_end) {
  Counter counter{line_end.size()};
  lay_out(description, no_desc, counter);
  return counter.size;
}

std::size_t keep_description_to(std::string_view description, std::string_view no_desc,
                                std::string_view line_end, char* out) {
  Writer writer{line_end, out};
  lay_out(description, no_desc, writer);
  return writer.size;
}

std::string keep_description(std::string_view description, std::string_view no_desc) {
  std::string result(kept_description_size(description, no_desc, "\n"), '\0');
  result.resize(keep_description_to(description, no_desc, "\n", result.data()));
  return result;
}
