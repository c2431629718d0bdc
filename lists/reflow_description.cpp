// Re-flow of a file description for the "Description : " line of a list.
//
// Rule:
//  - An empty description is replaced by the NODESC text.
//  - Words are the runs of bytes between blanks (byte 32); a line feed counts as a
//    blank. Every other byte (tab, carriage return, ...) belongs to its word. Runs of
//    blanks and blanks at either end only separate words.
//  - The result is the first word, then for each further word one blank and the word.
//    After each further word (never after the first) the thresholds k = 1..9 are
//    tested in order: if the break counter (starting at 1) equals k and the result is
//    at least 60 * k characters long (breaks inserted so far included), the break text
//    (a line feed and 13 blanks) is appended and the counter becomes k + 1. So one word
//    can cause several breaks in a row, and after the ninth break the text runs on.
//  - A text without any word gives the empty text. The result is never cut.
#include "lists/reflow_description.h"

#include <cstddef>

namespace {

constexpr std::string_view kBreakText = "\n             ";  // line feed and 13 blanks
constexpr int kLastThreshold = 9;
constexpr std::size_t kThresholdStep = 60;

bool separates_words(char c) { return c == ' ' || c == '\n'; }

}  // namespace

void reflow_description_into(std::string_view description, std::string_view no_desc, std::string& result) {
  result.clear();
  const std::string_view text = description.empty() ? no_desc : description;
  int break_counter = 1;
  bool first_word = true;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && separates_words(text[pos])) ++pos;
    if (pos == text.size()) break;
    const std::size_t start = pos;
    while (pos < text.size() && !separates_words(text[pos])) ++pos;
    const std::string_view word = text.substr(start, pos - start);
    if (first_word) {
      result.append(word);
      first_word = false;
      continue;
    }
    result.push_back(' ');
    result.append(word);
    for (int k = 1; k <= kLastThreshold; ++k) {
      if (break_counter == k && result.size() >= kThresholdStep * static_cast<std::size_t>(k)) {
        result.append(kBreakText);
        break_counter = k + 1;
      }
    }
  }
}

std::string reflow_description(std::string_view description, std::string_view no_desc) {
  std::string result;
  reflow_description_into(description, no_desc, result);
  return result;
}
