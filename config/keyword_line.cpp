// Line and word handling of the two configuration files.
//
// Reading rule: one read takes the characters up to and including the next line feed,
// but at most read_size - 1 characters (counted after the reader has dropped the
// carriage returns). A line feed that ends the read is removed; nothing else is, so
// the last line of a file without a line feed and every piece of an over-long line
// keep all their characters. Each piece of an over-long line is a line of its own.
// Empty lines, lines of blanks only and lines whose very first character is ';' are
// skipped. Upper-casing touches a to z only; every other byte stays as it is.
//
// Words are maximal runs of bytes other than the blank (byte 32); a tab belongs to
// its word.
#include "config/keyword_line.h"

#include <limits>
#include <vector>

namespace {

constexpr char kBlank = ' ';
constexpr char kLineFeed = '\n';
constexpr char kCommentMark = ';';

/// The longest text that words_from gives (a 4096-byte buffer with its terminator).
constexpr std::size_t kMaxWordsFromLength = 4095;

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (true) {
    pos = text.find_first_not_of(kBlank, pos);
    if (pos == std::string_view::npos) {
      break;
    }
    std::size_t end = text.find(kBlank, pos);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    words.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return words;
}

std::string upper_case(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return result;
}

bool is_skipped(std::string_view text) {
  return text.empty() || text.front() == kCommentMark ||
         text.find_first_not_of(kBlank) == std::string_view::npos;
}

/// One read: up to and including the next line feed, at most `max_chars` characters.
std::string read_piece(platform::TextReader& file, std::size_t max_chars) {
  std::string text;
  while (text.size() < max_chars) {
    const int c = file.get();
    if (c < 0) {
      break;
    }
    text.push_back(static_cast<char>(c));
    if (c == kLineFeed) {
      break;
    }
  }
  return text;
}

}  // namespace

std::optional<KeywordLine> read_keyword_line(platform::TextReader& file, std::size_t read_size) {
  // A read size below 2 would allow no character a read; take one at least.
  const std::size_t max_chars = read_size > 1 ? read_size - 1 : 1;
  while (true) {
    const std::size_t line_number = file.line_number();
    const bool continued = !file.at_line_start();
    std::string text = read_piece(file, max_chars);
    if (text.empty()) {
      return std::nullopt;
    }
    if (text.back() == kLineFeed) {
      text.pop_back();
    }
    if (is_skipped(text)) {
      continue;
    }
    KeywordLine line;
    line.line_number = line_number;
    line.continued = continued;
    line.upper_text = upper_case(text);
    line.verbatim_text = std::move(text);
    const std::vector<std::string_view> words = split_words(line.upper_text);
    line.keyword = std::string(words.at(0));
    if (words.size() > 1) {
      line.value_word = std::string(words[1]);
    }
    return line;
  }
}

int lookup_keyword(std::string_view word, std::span<const std::string_view> table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == word) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string words_from(std::string_view text, int word_number) {
  const std::vector<std::string_view> words = split_words(text);
  const std::size_t first = word_number > 1 ? static_cast<std::size_t>(word_number - 1) : 0;
  std::string result;
  for (std::size_t i = first; i < words.size(); ++i) {
    result.append(words[i]);
    result.push_back(kBlank);
    if (result.size() > kMaxWordsFromLength) {
      result.resize(kMaxWordsFromLength);
      break;
    }
  }
  return trim_blanks(result);
}

std::string trim_blanks(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(kBlank);
  if (begin == std::string_view::npos) {
    return {};
  }
  const std::size_t end = text.find_last_not_of(kBlank);
  return std::string(text.substr(begin, end - begin + 1));
}

std::int32_t read_number(std::string_view word) {
  constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();

  std::size_t pos = 0;
  while (pos < word.size() && (word[pos] == ' ' || (word[pos] >= '\t' && word[pos] <= '\r'))) {
    ++pos;
  }
  bool negative = false;
  if (pos < word.size() && (word[pos] == '+' || word[pos] == '-')) {
    negative = word[pos] == '-';
    ++pos;
  }
  // Accumulate the magnitude; once it passes the range it stays at its end.
  std::int64_t magnitude = 0;
  for (; pos < word.size() && word[pos] >= '0' && word[pos] <= '9'; ++pos) {
    if (magnitude <= kMax + 1) {
      magnitude = magnitude * 10 + (word[pos] - '0');
    }
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < kMin) {
    return static_cast<std::int32_t>(kMin);
  }
  if (value > kMax) {
    return static_cast<std::int32_t>(kMax);
  }
  return static_cast<std::int32_t>(value);
}
