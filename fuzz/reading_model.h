#pragma once
// An independent, deliberately plain model of how the configuration files are read,
// written from the reading rule rather than from the reader's code, so that the fuzz
// targets can compare the two:
//  - a Ctrl-Z (byte 26) ends the text, every carriage return (byte 13) is dropped;
//  - one read takes the characters up to and including the next line feed, but no
//    more than read_size - 1 of them; a line feed at the end of a read is removed;
//  - a read that is empty, that begins with ';' or that holds blanks only is skipped;
//  - a-z become A-Z in the upper-case text, nothing else changes;
//  - words are runs of bytes other than byte 32.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct ModelLine {
  std::string verbatim;
  std::string upper;
};

inline std::vector<ModelLine> model_lines(std::string_view bytes, std::size_t read_size) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\x1a') break;
    if (c != '\r') text.push_back(c);
  }
  const std::size_t max_chars = read_size > 1 ? read_size - 1 : 1;
  std::vector<ModelLine> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t length = 0;
    while (pos + length < text.size() && length < max_chars) {
      ++length;
      if (text[pos + length - 1] == '\n') break;
    }
    std::string piece = text.substr(pos, length);
    pos += length;
    if (!piece.empty() && piece.back() == '\n') piece.pop_back();
    if (piece.empty() || piece[0] == ';' || piece.find_first_not_of(' ') == std::string::npos) continue;
    ModelLine line{piece, piece};
    for (char& c : line.upper) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

inline std::vector<std::string> model_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

/// The words from number `first` (counted from 1) on, joined by single blanks.
inline std::string model_words_from(std::string_view text, std::size_t first) {
  const std::vector<std::string> words = model_words(text);
  std::string result;
  for (std::size_t i = first - 1; i < words.size(); ++i) {
    if (!result.empty()) result.push_back(' ');
    result += words[i];
  }
  return result;
}

/// White space, an optional sign, decimal digits; 0 without digits; the nearest end
/// of the signed 32-bit range beyond it.
inline std::int32_t model_number(std::string_view word) {
  std::size_t pos = 0;
  while (pos < word.size() && (word[pos] == ' ' || word[pos] == '\t' || word[pos] == '\n' ||
                               word[pos] == '\v' || word[pos] == '\f' || word[pos] == '\r')) {
    ++pos;
  }
  bool negative = false;
  if (pos < word.size() && (word[pos] == '-' || word[pos] == '+')) negative = word[pos++] == '-';
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{1} << 32;  // beyond either end of the range
  for (; pos < word.size() && word[pos] >= '0' && word[pos] <= '9'; ++pos) {
    value = value * 10 + (word[pos] - '0');
    if (value > kLimit) value = kLimit;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

}  // namespace fuzz
