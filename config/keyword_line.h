#pragma once
// Line and word handling shared by the settings file and the area definition file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/text_reader.h"

/// One keyword line as the parsers see it.
struct KeywordLine {
  std::string upper_text;     // the line without its line feed, a-z upper-cased
  std::string verbatim_text;  // the same, in the case of the file
  std::string keyword;        // first word of upper_text
  std::optional<std::string> value_word;  // second word of upper_text, if any
  std::size_t line_number = 0;  // the file's line on which the text begins, from 1
  bool continued = false;       // the rest of a line that the read before cut at the read size
};

/// The next keyword line of `file`, or empty at the end of the file. A read takes at
/// most read_size - 1 characters; empty lines, lines of blanks only and lines whose
/// first character is ';' are skipped.
std::optional<KeywordLine> read_keyword_line(platform::TextReader& file, std::size_t read_size);

/// Index of `word` in `table` (exact, case-sensitive), or -1.
int lookup_keyword(std::string_view word, std::span<const std::string_view> table);

/// The words of `text` from word number `word_number` (counted from 1) on, joined by
/// single blanks; empty when there are fewer words. Only byte 32 separates words.
std::string words_from(std::string_view text, int word_number);

/// `text` without leading and trailing blanks (byte 32 only).
std::string trim_blanks(std::string_view text);

/// Optional white space, optional sign, decimal digits up to the first other
/// character; 0 without digits; beyond the 32-bit range, the nearest end of it.
std::int32_t read_number(std::string_view word);
