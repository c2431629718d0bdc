#pragma once
// Writes an area as a FILES.BBS in a convention that the importer reads back to the
// same names and descriptions (files_bbs_parser.h):
//   - the name in column 1, in double quotes when it holds a blank or a tab or starts
//     with a byte that would make the line something else ('-', '+', '|', '"');
//   - blanks to column 14 (one blank after a longer name); with counters, the
//     downloads as "[   5]" (a count below 0 as 0) and a blank; with dates, the file's
//     date as YYYY-MM-DD and a blank (none for a stored date that is no calendar date);
//   - the first line of the description, unless it would not read back as itself
//     (it starts with a blank or looks like a counter, a date, or after a date like a
//     time or a size), in which case the entry line ends before it and every line
//     follows as a continuation;
//   - each further line of the description as a continuation line: '+' in column 1,
//     then the line exactly as it is;
//   - CR LF line ends, as the FILES.BBS of DOS boards have them.
// Descriptions are taken as stored; stored ones have no trailing blanks and no empty
// first or last line (description_text.h), which is what makes them read back.
#include <string>
#include <vector>

#include "maintenance/common/file_row.h"

struct WrittenFilesBbs {
  std::string bytes;
  /// Names that no FILES.BBS line can hold so that they read back (a double quote in
  /// a name that must be quoted). They are written all the same.
  std::vector<std::string> unreadable_names;
};

/// What an entry line holds besides name and description.
struct FilesBbsFields {
  bool counters = true;  ///< the downloads, which `import` takes for files new to an area
  bool dates = true;     ///< the file's date, which `import --date list` (and auto) takes
};

WrittenFilesBbs write_files_bbs(const std::vector<FileRow>& rows, FilesBbsFields fields = {});
