#pragma once
// A text file read in text mode, line by line, whichever system wrote it:
//   - a Ctrl-Z (byte 26) ends the text;
//   - a line ends at a line feed (LF), at CR LF, or at a carriage return (CR) that no
//     line feed follows, as old Macintosh programs wrote them;
//   - carriage returns directly before a line feed belong to that line end, so text
//     that went twice through a conversion (CR CR LF) reads as its author wrote it;
//   - a last piece without a line end is a line unless it is empty.
// The lines are views of the text; reading costs one pass over it, whatever its line ends.
#include <cstddef>
#include <string_view>

/// The part of `bytes` that is text: all before the first Ctrl-Z.
std::string_view text_before_end_of_file(std::string_view bytes);

/// When text other than blanks, tabs, line ends, NUL bytes and further Ctrl-Zs (the
/// padding of old systems) follows the Ctrl-Z that ends `bytes`, and so is not read:
/// the number of the line, from 1, on which that Ctrl-Z stands; else 0.
int line_of_unread_text(std::string_view bytes);

/// The offset at which the line after the one holding offset `at` begins (`text.size()`
/// when none does): the position after the first line end at or after `at`.
std::size_t start_of_next_line(std::string_view text, std::size_t at);

class TextLines {
 public:
  explicit TextLines(std::string_view bytes);

  /// The next line, without its line end. False at the end.
  bool next(std::string_view& line);

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  // The next line feed and carriage return at or after position_ (text_.size(): none),
  // found once and kept until passed, so that a text whose lines end in another way is
  // not searched to its end for every line.
  std::size_t feed_ = 0;
  std::size_t return_ = 0;
  // Every carriage return before this offset is a line end of its own (no line feed
  // follows its run), so a long run is looked through only once.
  std::size_t lone_returns_until_ = 0;
};
