#pragma once
// The tables that the maintenance program keeps in a file base beside `files`
// (schema.h): their names and columns, which the list generator's library and the
// settings check read too. What they hold and how the program keeps them is told in
// maintenance/storage/file_origins.h. A base without them is a whole base.

inline constexpr const char* kFileOriginsTable = "file_origins";
inline constexpr const char* kImportWarningsTable = "import_warnings";

/// The tables, made when missing.
inline constexpr const char* kOwnTablesSchema =
    "CREATE TABLE IF NOT EXISTS file_origins (\n"
    "  file_id INTEGER PRIMARY KEY,\n"
    "  area INTEGER,\n"
    "  name TEXT,\n"
    "  directory TEXT NOT NULL DEFAULT '',\n"
    "  disk_size INTEGER,\n"
    "  disk_modified INTEGER,\n"
    "  description_seen INTEGER,\n"
    "  date_seen TEXT,\n"
    "  kept INTEGER NOT NULL DEFAULT 0\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS import_warnings (\n"
    "  area INTEGER NOT NULL,\n"
    "  run INTEGER NOT NULL,\n"
    "  cause INTEGER NOT NULL\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS import_warnings_run ON import_warnings (area, run);\n";

/// Each column of file_origins after file_id, with the definition that ALTER TABLE
/// adds to a table that lacks it.
struct OwnColumn {
  const char* name;
  const char* definition;
};
inline constexpr OwnColumn kFileOriginsColumns[] = {
    {"area", "INTEGER"},
    {"name", "TEXT"},
    {"directory", "TEXT NOT NULL DEFAULT ''"},
    {"disk_size", "INTEGER"},
    {"disk_modified", "INTEGER"},
    {"description_seen", "INTEGER"},
    {"date_seen", "TEXT"},
    {"kept", "INTEGER NOT NULL DEFAULT 0"},
};
inline constexpr const char* kImportWarningsColumns[] = {"area", "run", "cause"};

/// The condition under which the row `o` of file_origins belongs to the row `f` of
/// files (joined on o.file_id = f.id): same area and the same bytes of name.
inline constexpr const char* kOriginMatchesFile =
    "o.area = f.area AND CAST(o.name AS BLOB) = CAST(f.name AS BLOB)";

/// A file's directory below its import root ('' at the top), as the list generator's
/// library asks for it: only from the row that belongs to the file (?1: files.id).
inline constexpr const char* kOriginDirectorySql =
    "SELECT o.directory FROM file_origins AS o JOIN files AS f ON f.id = o.file_id"
    " WHERE o.file_id = ?1 AND o.area = f.area AND CAST(o.name AS BLOB) = CAST(f.name AS BLOB)";
