#pragma once
// Importing files into an area, in two steps so that the base is held only briefly:
//   1. gather: read the directories (sizes, dates, description files, FILE_ID.DIZ of
//      archives) without touching the base; an error here stops before any change;
//   2. store: in one transaction, add each file or renew the one of the same name
//      (ignoring ASCII case) that the area already holds.
// A file's description, in this order of preference: its entry in the directory's
// FILES.BBS, its entry in DESCRIPT.ION, the FILE_ID.DIZ inside it when it is an
// archive, else none. An empty entry counts as none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/archives/archive_reader.h"
#include "maintenance/common/console.h"
#include "maintenance/common/result.h"
#include "maintenance/storage/file_base.h"

/// One file as the file system and its description files give it.
struct ImportFile {
  std::string path;  ///< the directory as it was given and the name: for messages and reading
  std::size_t name_start = 0;  ///< the name is `path` from here on
  std::int64_t size = 0;
  std::int64_t modified = 0;  ///< seconds since 1970-01-01 UTC
  std::string description;
  std::optional<std::int64_t> downloads;  ///< from a download counter in FILES.BBS

  std::string_view name() const { return std::string_view(path).substr(name_start); }
};

struct ImportCounts {
  std::size_t added = 0;
  std::size_t updated = 0;
  std::size_t skipped = 0;
};

/// How files are gathered.
struct GatherOptions {
  /// Reads the archives; one for a whole import, which warns once at its end about the
  /// archives that went without unar (ArchiveReader::report). Never null.
  ArchiveReader* archives = nullptr;
  /// An archive that cannot be read stops the gathering; else it is a warning and the
  /// file goes on without its FILE_ID.DIZ.
  bool strict = false;
};

/// The regular files of `directory` (description files left out), those that FILES.BBS
/// lists first in its order, the others in name order. A FILES.BBS entry without its
/// file is a warning and counts as skipped. A directory or description file that
/// cannot be read is a failure, and so is a broken archive when `options.strict`.
Result<std::vector<ImportFile>> gather_directory(const std::string& directory, const GatherOptions& options,
                                                 Console& console, ImportCounts& counts);

/// The one file at `path`, described as gather_directory would describe it when
/// `find_description` holds, else without a description. A broken archive is a failure.
Result<ImportFile> gather_file(const std::string& path, Console& console, bool find_description);

struct StoreSettings {
  std::int64_t area = 0;
  std::string uploader;
  std::optional<std::int64_t> uploaded;  ///< one time for all files; else each file's modification time
  std::int64_t listable = 1;             ///< for files new to the area
  std::optional<std::int64_t> renewed_listable;  ///< set on files already there; else theirs is kept
};

/// Stores `files` in their order, inside the caller's transaction. A second file of the
/// same name (ignoring case) is a warning and skipped. The descriptions are moved into
/// the rows as they are stored, so that their memory serves the base's pages.
Status store_files(FileBase& base, const StoreSettings& settings, std::vector<ImportFile> files, Console& console,
                   ImportCounts& counts);
