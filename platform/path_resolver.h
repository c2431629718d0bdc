#pragma once
// Path translation for a board written for a system with backslash separators and
// case-insensitive file names.
//
// Rule: a backslash separates components like a slash. Each component is matched
// against the entries of the directory reached so far: the entry of exactly that name
// if there is one, otherwise an entry whose name equals it ignoring ASCII case (of
// several, the first in byte order). A component that matches nothing is kept as
// written, and so are all components after it; so a file that is created where no
// entry matches gets the name as written. "." and ".." and empty components are kept.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The host path of the entry that `path` (as the settings hold it) names.
std::string resolve_path(std::string_view path);

/// What the translation of one path met, for a caller that asks (the settings check).
struct PathResolution {
  std::string host_path;  // what resolve_path gives
  /// The first component that matched no entry, as written, and the host path of the
  /// directory in which it was looked for; both empty when no component failed.
  std::string unmatched_component;
  std::string unmatched_directory;
  /// The entries taken for components that no entry matched exactly and several
  /// matched ignoring case, each with the names it was chosen over.
  struct Choice {
    std::string taken;
    std::vector<std::string> passed_over;
  };
  std::vector<Choice> ambiguous;
};

/// resolve_path, telling what it met on the way.
PathResolution resolve_path_traced(std::string_view path);

}  // namespace platform
