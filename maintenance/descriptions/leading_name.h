#pragma once
// The file name at the start of a FILES.BBS or DESCRIPT.ION line.
// A line that starts with a double quote and has a closing one names the file between
// them (the way names with blanks are written); otherwise the name is the bytes up to
// the first blank or tab.
#include <cstddef>
#include <optional>
#include <string_view>

struct LeadingName {
  std::string_view name;  ///< a view of the line
  std::size_t end = 0;    ///< offset just after the name (after the closing quote)
  bool quoted = false;
};

/// Empty result for a line that starts with a blank or tab, is empty, or quotes an
/// empty name.
std::optional<LeadingName> leading_name(std::string_view line);

bool is_blank_or_tab(char c);
