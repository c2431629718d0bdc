/*
 * Splits off the name that opens a list line, as a view into that line, so the line's bytes must
 * outlive the result.
 */
#include "maintenance/descriptions/leading_name.h"

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }

std::optional<LeadingName> leading_name(std::string_view line) {
  if (line.empty() || is_blank_or_tab(line.front())) return std::nullopt;
  if (line.front() == '"') {
    const std::size_t closing = line.find('"', 1);
    if (closing == 1) return std::nullopt;
    if (closing != std::string_view::npos) {
      return LeadingName{line.substr(1, closing - 1), closing + 1, true};
    }
  }
  // A line whose opening quote is never closed ends up here too, and the quote stays part of the
  // name.
  std::size_t end = 0;
  while (end < line.size() && !is_blank_or_tab(line[end])) ++end;
  return LeadingName{line.substr(0, end), end, false};
}
