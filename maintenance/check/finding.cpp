/*
 * Turns findings into lines of text, puts them in reading order and words the numbers in them. The
 * functions share no state; count_of and the integer overload both end in the string overload of
 * grouped_by_thousands.
 */
#include "maintenance/check/finding.h"

#include <algorithm>
#include <map>

std::string format_finding(const Finding& finding) {
  std::string text = finding.file;
  if (finding.line != 0) text += ":" + std::to_string(finding.line);
  switch (finding.severity) {
    case Severity::error: text += ": error: "; break;
    case Severity::warning: text += ": warning: "; break;
    case Severity::note: text += ": note: "; break;
  }
  return text + finding.text;
}

void sort_findings(Findings& findings) {
  std::map<std::string, std::size_t> rank;
  // emplace leaves an existing key alone, so a repeated file keeps its first rank: files b, a, b
  // give b 0 and a 1.
  for (const Finding& f : findings) rank.emplace(f.file, rank.size());
  std::stable_sort(findings.begin(), findings.end(), [&rank](const Finding& a, const Finding& b) {
    const std::size_t ra = rank.at(a.file);
    const std::size_t rb = rank.at(b.file);
    return ra != rb ? ra < rb : a.line < b.line;
  });
}

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string grouped_by_thousands(std::string digits) {
  const bool negative = !digits.empty() && digits.front() == '-';
  std::string result;
  const std::size_t first = negative ? 1 : 0;
  for (std::size_t i = first; i < digits.size(); ++i) {
    // "-1234" gets its comma at i = 2, with three digits left; i > first keeps one from leading
    // "123".
    if (i > first && (digits.size() - i) % 3 == 0) result.push_back(',');
    result.push_back(digits[i]);
  }
  return negative ? "-" + result : result;
}

std::string grouped_by_thousands(std::int64_t number) { return grouped_by_thousands(std::to_string(number)); }

std::string count_of(std::int64_t count, std::string_view one, std::string_view many) {
  return grouped_by_thousands(count) + " " + std::string(count == 1 ? one : many);
}
