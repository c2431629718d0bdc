#pragma once
#include <cstdint>
#include <string>

namespace bench {

struct BaseOptions {
  std::string directory;        // the board directory to fill
  std::int64_t files = 10000;   // files in the base
  std::uint64_t seed = 1;
  std::int32_t new_days = 30;   // NEWDAYS of the settings
  std::int64_t now = 0;         // seconds since 1970 UTC at which the data is made
  std::int64_t files_per_area = 1000;  // the base has files / files_per_area areas
};

/// Makes a complete board for the generator in `options.directory`: the file base
/// base/filebase.db, the area file File_Areas, four templates, two settings files
/// (all.prm writes the all-files list only, both.prm both lists) and query.sql, the
/// shell's query for the same rows and columns as the all-files list. Prints what it
/// made. Returns the process exit status.
int make_base(const BaseOptions& options);

}  // namespace bench
