#pragma once
// The FILE_ID.DIZ of a list's ZIP copy: what the archive is, in the lines of at most
// 45 columns that boards show for an upload (a list's name of unusual length aside),
// with CR LF line ends. Boards that receive the archive (a file echo, a file request)
// show it as the archive's description.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/local_time.h"

struct ListArchiveFacts {
  std::string list_name;     // the list's file name in the archive
  platform::LocalTime made;  // when the list was begun
  std::int64_t files = 0;    // the list's files
  std::int64_t areas = 0;    // the areas that show files (its summary rows)
  /// For the new-files list: the day from which it reaches and NEWDAYS; none for the
  /// all-files list.
  struct NewFiles {
    platform::LocalTime since;
    std::int32_t days = 0;
  };
  std::optional<NewFiles> new_files;
};

/// "ALLFILES.TXT - all-files list of the board", "as of 12/22/2026: 810 files in 9
/// areas", and for the new-files list "new since 11/22/2026 (30 days)".
std::string list_archive_description(const ListArchiveFacts& facts);
