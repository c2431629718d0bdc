#pragma once
// The form in which descriptions are stored, whatever they came from (a FILE_ID.DIZ, a
// FILES.BBS or DESCRIPT.ION entry, a --desc argument):
//   - the text is read like a text file (text_lines.h): a Ctrl-Z ends it, and LF, CR LF
//     or a CR alone ends a line; a NUL byte ends it too, as it ends a text that the list
//     generator reads;
//   - its lines are joined by line feeds;
//   - trailing blanks (byte 32) of every line are dropped; tabs and all other bytes stay;
//   - empty lines at the start and at the end are dropped; empty lines inside stay;
//   - it holds at most kLongestDescription bytes: a longer text is cut there (and its
//     trailing blanks dropped), and the caller warns about it. The lists show only a
//     few KiB of a description; the cap keeps an import's memory bounded too.
// A text that holds nothing else becomes the empty description.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kLongestDescription = 65536;

/// The text in that form; `cut`, when given, tells whether it had to be cut.
std::string normalise_description(std::string_view text, bool* cut = nullptr);

/// Builds a description in that form from its lines, given one at a time as a text
/// file's lines (text_lines.h) hold them: without line ends and Ctrl-Z. Its buffer is
/// kept from one description to the next.
class DescriptionBuilder {
 public:
  void reserve(std::size_t bytes) { text_.reserve(bytes); }
  /// Starts a new description.
  void clear();
  /// Adds one line; after a NUL byte, nothing more counts.
  void add_line(std::string_view line);
  /// The description so far; valid until the next change.
  std::string_view text() const { return std::string_view(text_).substr(0, kept_); }
  /// Whether lines were cut or left out at kLongestDescription bytes.
  bool cut() const { return cut_; }
  /// The description so far, taking the buffer.
  std::string take();

 private:
  /// The description is full; `text_left_out` tells whether that cut something off.
  void fill(bool text_left_out);

  std::string text_;      ///< the lines added; empty lines at its end not yet dropped
  std::size_t kept_ = 0;  ///< the length of text_ up to the end of its last non-empty line
  bool ended_ = false;    ///< a NUL was seen, or the text is full: no more lines count
  bool full_ = false;     ///< kLongestDescription bytes are taken
  bool cut_ = false;      ///< text was left out because the description is full
};
