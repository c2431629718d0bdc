#pragma once
// One finding of the settings check, in the form that editors and people know:
// "FILE:LINE: error: TEXT", or "FILE: error: TEXT" for a finding about a whole file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class Severity {
  error,    // the lists come out wrong, empty or not at all
  warning,  // the lists come out, but not as the settings seem to say
  note,     // as intended, worth knowing (a hidden area)
};

struct Finding {
  std::string file;      // as the settings (or the command line) name it
  std::size_t line = 0;  // 0: the whole file
  Severity severity = Severity::error;
  std::string text;
};

using Findings = std::vector<Finding>;

/// "FILE:LINE: SEVERITY: TEXT" (without a line end).
std::string format_finding(const Finding& finding);

/// Sorts the findings by file, the files in the order of their first finding, and
/// within a file by line, findings about the whole file first; otherwise stable.
void sort_findings(Findings& findings);

/// `text` in double quotes.
std::string quoted(std::string_view text);

/// A count with a comma between each group of three digits: 49,623,636.
std::string grouped_by_thousands(std::string digits);
std::string grouped_by_thousands(std::int64_t number);

/// "1 file", "2 files".
std::string count_of(std::int64_t count, std::string_view one, std::string_view many);
