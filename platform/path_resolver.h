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

namespace platform {

/// The host path of the entry that `path` (as the settings hold it) names.
std::string resolve_path(std::string_view path);

}  // namespace platform
