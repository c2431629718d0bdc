#include "maintenance/description_text.h"

#include <vector>

#include "maintenance/byte_text.h"

std::string normalise_description(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);

  std::vector<std::string> lines = split_text_lines(text);
  std::size_t first = 0;
  std::size_t end = lines.size();
  for (auto& line : lines) line = std::string(trim_trailing_blanks(line));
  while (first < end && lines[first].empty()) ++first;
  while (end > first && lines[end - 1].empty()) --end;

  std::string result;
  for (std::size_t i = first; i < end; ++i) {
    if (i != first) result.push_back('\n');
    result += lines[i];
  }
  return result;
}
