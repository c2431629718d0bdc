#pragma once
// The format of a file base: the SQLite database "filebase.db" in the base directory.
// Other programs of the board read and write it; change it only compatibly.
//
// Texts are bytes in the board's code page, stored as TEXT or BLOB and never converted.
// `id` gives the order of the files within an area; `uploaded` (seconds since
// 1970-01-01 UTC) is the time at which the file joined the base, to which the
// new-files cut-off applies; `file_date` is 'YYYY-MM-DD', the date the lists show.

inline constexpr const char* kFileBaseDatabaseName = "filebase.db";

inline constexpr const char* kFileBaseSchema =
    "CREATE TABLE IF NOT EXISTS files (\n"
    "  id INTEGER PRIMARY KEY,\n"
    "  area INTEGER NOT NULL,\n"
    "  name TEXT NOT NULL,\n"
    "  size INTEGER NOT NULL,\n"
    "  file_date TEXT NOT NULL,\n"
    "  uploaded INTEGER NOT NULL,\n"
    "  uploader TEXT NOT NULL DEFAULT '',\n"
    "  downloads INTEGER NOT NULL DEFAULT 0,\n"
    "  listable INTEGER NOT NULL DEFAULT 1,\n"
    "  description TEXT NOT NULL DEFAULT ''\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS files_area_id ON files (area, id);\n";
