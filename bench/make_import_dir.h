#pragma once
#include <cstdint>
#include <string>

namespace bench {

/// Makes `directory` afresh with `files` tiny files (0 to 99 bytes, modification times
/// over 40 years, names unique ignoring case) and a FILES.BBS that describes them all:
/// name, one blank, the description's first line, each further line as a continuation
/// line with "+" in column 1; no entry is empty. Returns the process exit status.
int make_import_dir(const std::string& directory, std::int64_t files, std::uint64_t seed, std::int64_t now);

}  // namespace bench
