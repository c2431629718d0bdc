CREATE TABLE IF NOT EXISTS file_origins (
  file_id INTEGER PRIMARY KEY,
  area INTEGER,
  name TEXT,
  directory TEXT NOT NULL DEFAULT '',
  disk_size INTEGER,
  disk_modified INTEGER,
  description_seen INTEGER,
  date_seen TEXT,
  kept INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS import_warnings (
  area INTEGER NOT NULL,
  run INTEGER NOT NULL,
  cause INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS import_warnings_run ON import_warnings (area, run);
