#pragma once
// The maintenance program's own tables beside `files`, which other programs read and
// write as filebase/schema.h documents it; nothing of them is needed to read a base.
//
// file_origins: one row per file that an import, `add` or `set` has seen, keyed by
// files.id, with what an import must remember about it:
//   - area and name: the file's area and name when the row was written. Other programs
//     may delete rows of `files`, and SQLite gives a new row the id of a deleted last
//     one, so a row whose file_id now stands for a file of another area or name (or for
//     none) belongs to no file and counts as missing (kOriginMatchesFile).
//   - directory: the file's directory below the root the import was given
//     ('/'-separated, '' at the top), for download links into subdirectories.
//   - disk_size, disk_modified: the file on disk when it was last imported; a file whose
//     size or modification time differs is a new upload of that name ("replaced").
//   - description_seen: a hash (text_hash) of the description that its source (its
//     FILES.BBS or DESCRIPT.ION entry, its FILE_ID.DIZ) gave at the last import that
//     found one; NULL when none has. An import changes a stored description only when
//     the source says something else than this.
//   - date_seen: the date that the import's date source gave at the last import.
//   - kept: the values that the operator set (KeptValue bits), which no import changes
//     unless `import --refresh` takes the sources over them.
// import_warnings: the causes of the warnings of an area's last import of the same
// directories (both as hashes), so that `import --quiet` repeats none whose cause is
// unchanged.
//
// A base without these tables (an older one, or another program's) works: every
// command that writes creates them, and puts back the columns a damaged one lacks;
// one that cannot be used as a table of this program (no primary key on file_id) is
// made anew, empty.
#include <cstdint>
#include <optional>
#include <string>

#include "filebase/own_tables.h"

/// A value of a file that the operator has set (`filebase set`, `add --desc`).
enum KeptValue : unsigned {
  kKeptDescription = 1,
  kKeptDate = 2,
  kKeptUploaded = 4,
  kKeptUploader = 8,
  kKeptDownloads = 16,
  kKeptListing = 32,
};

/// One row of file_origins, as the import reads and writes it.
struct FileOrigin {
  std::string directory;
  std::optional<std::int64_t> disk_size;
  std::optional<std::int64_t> disk_modified;
  std::optional<std::int64_t> description_seen;
  std::optional<std::string> date_seen;
  unsigned kept = 0;

  bool operator==(const FileOrigin&) const = default;
};

