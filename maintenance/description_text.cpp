#include "maintenance/description_text.h"

#include <vector>

#include "maintenance/byte_text.h"

std::string normalise_description(std::string_view text) {
  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  if (const std::size_t end = text.find('\x1a'); end != std::string_view::npos) text = text.substr(0, end);

  std::string result;
  result.reserve(text.size());
  std::size_t kept = 0;         // length of result up to its last non-empty line
  bool any_line = false;        // a non-empty line has been kept
  while (!text.empty()) {
    const std::size_t feed = text.find('\n');
    std::string_view line = text.substr(0, feed);
    text = feed == std::string_view::npos ? std::string_view() : text.substr(feed + 1);
    // carriage returns are dropped wherever they stand
    std::string without_cr;
    if (line.find('\r') != std::string_view::npos) {
      for (const char c : line) {
        if (c != '\r') without_cr.push_back(c);
      }
      line = without_cr;
    }
    line = trim_trailing_blanks(line);
    if (!any_line && line.empty()) continue;   // empty lines at the start
    if (any_line) result.push_back('\n');
    result.append(line);
    if (!line.empty()) {
      any_line = true;
      kept = result.size();
    }
  }
  result.resize(kept);                          // empty lines at the end
  return result;
}
