#pragma once
// A text file read in text mode, line by line:
//   - a Ctrl-Z (byte 26) ends the text;
//   - every carriage return is dropped, wherever it stands;
//   - lines end at line feeds; a final line feed makes no empty last line, and neither
//     does a last piece that holds nothing but carriage returns.
// The lines are views of the text. Only a line that holds a carriage return anywhere
// but at its end is copied, without its carriage returns, into a buffer of the reader.
#include <string>
#include <string_view>

/// The part of `bytes` that is text: all before the first Ctrl-Z.
std::string_view text_before_end_of_file(std::string_view bytes);

class TextLines {
 public:
  explicit TextLines(std::string_view bytes);

  /// The next line, without its line feed; valid until the next call. False at the end.
  bool next(std::string_view& line);

 private:
  std::string_view rest_;
  std::string without_returns_;
};
