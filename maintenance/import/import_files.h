#pragma once
// Importing files into an area, in two steps so that the base is held only briefly:
//   1. gather: read the directories (sizes, dates, description files, FILE_ID.DIZ of
//      archives) without touching the base; an error here stops before any change;
//   2. store: in one transaction, add each file or renew the one of the same name
//      (ignoring ASCII case) that the area already holds.
// A file's description, in this order of preference: its entry in the directory's
// FILES.BBS, its entry in DESCRIPT.ION, the FILE_ID.DIZ inside it when it is an
// archive, else none. An empty entry counts as none.
// A file's date (the date the lists show) comes from the source that DateSource names:
//   - list: the date on its FILES.BBS entry line (written_date.h);
//   - archive: the local date of the newest member of the archive it is;
//   - file: the local date of its modification time;
//   - automatic: list, else archive, else file.
// A source that has no date for the file passes on to file (automatic: to the next one);
// a date written on the entry line that is no calendar date does so with a warning.
// One reading of an archive gives both its FILE_ID.DIZ and its date. An archive read
// only for its date that cannot be read is no failure, even with `strict`: the date
// passes on, with a warning when the archive was asked for by name (archive).
//
// Re-importing a file that the area holds already (same name ignoring case) renews its
// row in place (its id stays) by these rules, with what the base remembers of the
// file's last import (its origin, file_origins.h):
//   - It is replaced, a new upload of that name, when the file on disk has another
//     size or modification time than at its last import (a base that does not know
//     them: another size than the row's). A replaced file gets a new upload time as
//     `uploaded` says, so that it reaches the new-files list.
//   - What the operator set (`filebase set`) stays: no import changes it. When the
//     source of a set description says something new, a warning names the file and
//     what the source now says.
//   - The description changes only when its source says something else than it said
//     at the last import; the date only when its source gives another date than then
//     (or the file is replaced). An edit of another program stays so too, until its
//     source changes.
//   - Where the base does not know what the source said before (the file's first
//     import since the base had file_origins), a stored description or date that
//     differs from its source counts as set, since it may be an edit made before;
//     a replaced file takes its sources.
//   - `refresh` forgets what was set and takes every description and date from its
//     source, where the source has one.
//   - Downloads and listing stay; the uploader stays unless one is given (and was not
//     set). A file whose row and origin stay as they were is not written at all.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/archives/archive_reader.h"
#include "maintenance/common/console.h"
#include "maintenance/common/result.h"
#include "maintenance/storage/writable_base.h"

/// Where a file's description came from.
enum class DescriptionSource { none, files_bbs, descript_ion, file_id_diz, given };

/// One file as the file system and its description files give it.
struct ImportFile {
  std::string path;  ///< the directory as it was given and the name: for messages and reading
  std::size_t name_start = 0;  ///< the name is `path` from here on
  std::int64_t size = 0;
  std::int64_t modified = 0;  ///< seconds since 1970-01-01 UTC
  std::string file_date;      ///< 'YYYY-MM-DD', from the chosen source
  std::string description;
  DescriptionSource description_source = DescriptionSource::none;
  std::optional<std::int64_t> downloads;  ///< from a download counter in FILES.BBS
  std::string directory;  ///< below the root of the import, '/'-separated; empty at the top

  std::string_view name() const { return std::string_view(path).substr(name_start); }
};

struct ImportCounts {
  std::size_t added = 0;
  std::size_t updated = 0;
  std::size_t replaced = 0;
  std::size_t unchanged = 0;
  std::size_t skipped = 0;
};

enum class DateSource { file, list, archive, automatic };

/// What an import takes from the directories, and how it dates the files.
struct GatherOptions {
  /// Reads the archives; one for a whole import, which warns once at its end about the
  /// archives that went without unar (ArchiveReader::report). Never null.
  ArchiveReader* archives = nullptr;
  /// An archive that cannot be read stops the gathering; else it is a warning and the
  /// file goes on without its FILE_ID.DIZ.
  bool strict = false;
  DateSource date = DateSource::automatic;
  bool include_hidden = false;        ///< also names that begin with "."
  /// Also the files of the subdirectories, and theirs, each directory with its own
  /// description files (gather_directory).
  bool recursive = false;
  std::vector<std::string> excluded;  ///< shell patterns of names left out, ignoring ASCII case
};

/// Whether a directory's file of this name is left out of an import.
bool is_left_out(std::string_view name, const GatherOptions& options);

/// The regular files of `directory` (description files left out), those that FILES.BBS
/// lists first in its order, the others in name order. A FILES.BBS entry without its
/// file is a warning and counts as skipped, and so is a symbolic link that the link
/// rule does not follow (platform/safe_path_walk.h). A directory or description file
/// that cannot be read is a failure, and so is a broken archive when `options.strict`,
/// and a stop signal (stop_signals.h).
/// With `options.recursive` the files of its subdirectories follow, depth first, each
/// subdirectory after the files of the one above it and in name order ignoring case
/// (names left out as for files: hidden, excluded); each file knows its directory
/// below `directory`. A subdirectory is entered through a link only as the link rule
/// allows, and one reached again (by a link) is a warning and not walked again.
Result<std::vector<ImportFile>> gather_directory(const std::string& directory, const GatherOptions& options,
                                                 Console& console, ImportCounts& counts);

/// The one file at `path`, described and dated as gather_directory would do it (the
/// names it leaves out aside); without a description unless `find_description` holds.
/// A broken archive that is read for its description is a failure.
Result<ImportFile> gather_file(const std::string& path, const GatherOptions& options, Console& console,
                               bool find_description);

/// The upload time of a new (or newly replaced) file.
enum class UploadTime {
  now,   ///< the time of the import
  file,  ///< its modification time
  date,  ///< noon UTC of its file date
};

struct StoreSettings {
  std::int64_t area = 0;
  std::string uploader;           ///< of files new to the area, and of the others when `renew_uploader`
  bool renew_uploader = false;
  UploadTime uploaded = UploadTime::file;
  std::int64_t now = 0;           ///< the time of the import, for UploadTime::now
  std::int64_t listable = 1;      ///< for files new to the area
  std::optional<std::int64_t> renewed_listable;  ///< set on files already there; else theirs is kept
  /// Takes every description and date from its source over what was set (`import --refresh`).
  bool refresh = false;
  /// The operator names the one file (`add`): its uploader and listing, when given,
  /// apply also where they were set, and a description given keeps as set.
  bool named_file = false;
};

/// Stores `files` in their order, inside the caller's transaction. A second file of the
/// same name (ignoring case) is a warning and skipped. The descriptions are moved into
/// the rows as they are stored, so that their memory serves the base's pages.
Status store_files(WritableBase& base, const StoreSettings& settings, std::vector<ImportFile> files, Console& console,
                   ImportCounts& counts);
