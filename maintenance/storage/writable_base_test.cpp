// How long the writable base waits for other programs: one wait for all the calls of
// one WritableBase, whichever of them find the base held. In-process connections stand for
// the other programs; what the busy waits asked to sleep shows how long the base
// waited (and costs no time here).
#include "maintenance/storage/writable_base.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "filebase/schema.h"
#include "filebase/sqlite_handles.h"
#include "filebase/testing/counted_sleeps.h"
#include "maintenance/testing/test_support.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kWait(2000);

/// A connection of another program to the database, opened before the sleeps are
/// counted (so that it sleeps for real, should it ever wait).
class OtherProgram {
 public:
  explicit OtherProgram(const std::string& database) {
    sqlite3* raw = nullptr;
    if (sqlite3_open(database.c_str(), &raw) != SQLITE_OK) ADD_FAILURE() << "cannot open " << database;
    db_.reset(raw);
  }
  void run(const char* sql) { EXPECT_EQ(sqlite3_exec(db_.get(), sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

 private:
  SqliteDatabase db_;
};

enum class Then { nothing, writer_at_begin, reader_at_commit };

/// What one change of the base (open, begin, insert, commit) ended with, or with
/// read_only one reading of it as `filebase list` reads (open, begin, the areas).
std::string use_base(const std::string& directory, WritableBase::Access access) {
  Result<WritableBase> base = WritableBase::open(directory, access, kWait);
  if (!base.ok()) return "open: " + base.error();
  if (access == WritableBase::Access::read_only) {
    Result<std::unique_ptr<ReadTransaction>> reading = ReadTransaction::begin(base.value());
    if (!reading.ok()) return "begin: " + reading.error();
    const Status read = base.value().each_area([](std::int64_t) { return success(); });
    return read.ok() ? "read" : "read: " + read.error();
  }
  Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base.value());
  if (!transaction.ok()) return "begin: " + transaction.error();
  FileRow row;
  row.area = 1;
  row.name = "NEW.ZIP";
  row.file_date = "2001-01-01";
  const std::vector<FileRow> rows = {row};
  if (Status inserted = base.value().insert(rows); !inserted.ok()) return "insert: " + inserted.error();
  if (Status committed = transaction.value()->commit(); !committed.ok()) return "commit: " + committed.error();
  return "committed";
}

TEST(FileBaseWait, OneWaitForAllCallsOfABase) {
  constexpr auto kRead = WritableBase::Access::read_only;
  constexpr auto kChange = WritableBase::Access::read_write;
  struct Case {
    const char* what;
    WritableBase::Access access;
    bool let_go;             // the writer that holds the base at first lets go after 500 ms
    Then then;               // what another program does at that moment
    const char* gives_up_at;  // the call that fails; none: done
  };
  const Case cases[] = {
      {"held beyond the wait, read", kRead, false, Then::nothing, "open"},
      {"held beyond the wait, changed", kChange, false, Then::nothing, "open"},
      {"held for a while, read", kRead, true, Then::nothing, nullptr},
      {"held for a while, changed", kChange, true, Then::nothing, nullptr},
      {"held for a while, then by a writer", kChange, true, Then::writer_at_begin, "begin"},
      {"held for a while, then read", kChange, true, Then::reader_at_commit, "commit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ASSERT_TRUE(WritableBase::create(dir.path(), kWait).ok());
    const std::string database = dir / "filebase.db";
    OtherProgram holder(database);
    OtherProgram other(database);
    holder.run("BEGIN EXCLUSIVE");
    std::string outcome;
    milliseconds waited{};
    {
      CountedSleeps sleeps;
      bool let_go = false;
      sleeps.after_sleep = [&](std::chrono::microseconds slept) {
        if (!c.let_go || let_go || slept < milliseconds(500)) return;
        holder.run("COMMIT");
        if (c.then == Then::writer_at_begin) other.run("BEGIN IMMEDIATE");
        if (c.then == Then::reader_at_commit) other.run("BEGIN; SELECT count(*) FROM files");
        let_go = true;
      };
      outcome = use_base(dir.path(), c.access);
      waited = std::chrono::duration_cast<milliseconds>(sleeps.slept());
    }
    if (c.gives_up_at == nullptr) {
      EXPECT_EQ(outcome, c.access == kRead ? "read" : "committed");
      EXPECT_GE(waited, milliseconds(500));
      EXPECT_LT(waited, kWait);
    } else {
      EXPECT_EQ(outcome, std::string(c.gives_up_at) + ": " + database +
                             ": in use by another program; gave up after waiting 2 s");
      EXPECT_EQ(waited, kWait);
    }
  }
}

// --- the program's own tables beside `files` -----------------------------------------

/// The columns of `table` in the database, "name name ..." in name order.
std::string columns_of(const std::string& database, const std::string& table) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  SqliteDatabase db(raw);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, ("PRAGMA table_info(" + table + ")").c_str(), -1, &s, nullptr);
  std::vector<std::string> names;
  while (sqlite3_step(s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
  sqlite3_finalize(s);
  std::sort(names.begin(), names.end());
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined;
}

/// The values of the first column of what `sql` selects, "v v ...".
std::string read_column(const std::string& database, const std::string& sql) {
  sqlite3* raw = nullptr;
  sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  SqliteDatabase db(raw);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr);
  std::string values;
  while (sqlite3_step(s) == SQLITE_ROW) {
    values += (values.empty() ? "" : " ") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  }
  sqlite3_finalize(s);
  return values;
}

constexpr const char* kAllOriginColumns =
    "area date_seen description_seen directory disk_modified disk_size file_id kept name";

/// A base as another program (or an older filebase) made it: `files` only, one file.
std::string foreign_base(const TempDir& dir, const std::string& extra_sql) {
  execute_sql(dir / "filebase.db", std::string(kFileBaseSchema) +
                                       "INSERT INTO files (id, area, name, size, file_date, uploaded, description)"
                                       " VALUES (1, 5, 'A.ZIP', 10, '2001-02-03', 981173106, 'its text');" +
                                       extra_sql);
  return dir / "filebase.db";
}

Status write_nothing(const std::string& directory) {
  Result<WritableBase> base = WritableBase::open(directory, WritableBase::Access::read_write, kWait);
  if (!base.ok()) return base.failure();
  Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base.value());
  if (!transaction.ok()) return transaction.failure();
  return transaction.value()->commit();
}

TEST(OwnTables, AnyBaseGainsThemOnItsFirstWriteAndADamagedOneIsMended) {
  struct Case {
    const char* what;
    const char* before;  // SQL run on a base of `files` only
  };
  const Case cases[] = {
      {"an older base", ""},
      {"the table as the list generator's library knows it",
       "CREATE TABLE file_origins (file_id INTEGER PRIMARY KEY, directory TEXT NOT NULL DEFAULT '');"
       "INSERT INTO file_origins VALUES (1, 'dos/games');"},
      {"no primary key", "CREATE TABLE file_origins (file_id INTEGER, directory TEXT); INSERT INTO file_origins VALUES (1, 'x');"},
      {"a memory of warnings without its columns", "CREATE TABLE import_warnings (area INTEGER);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string database = foreign_base(dir, c.before);
    ASSERT_TRUE(write_nothing(dir.path()).ok());
    EXPECT_EQ(columns_of(database, "file_origins"), kAllOriginColumns);
    EXPECT_EQ(columns_of(database, "import_warnings"), "area cause run");
    Result<WritableBase> base = WritableBase::open(dir.path(), WritableBase::Access::read_write, kWait);
    ASSERT_TRUE(base.ok());
    const Result<std::vector<StoredFile>> files = base.value().files_for_import(5);
    ASSERT_TRUE(files.ok()) << files.error();
    ASSERT_EQ(files.value().size(), 1u);
    // A row without the file's area and name is of no file: it may be another's.
    EXPECT_FALSE(files.value()[0].origin.has_value());
    EXPECT_EQ(files.value()[0].description, "its text");
  }

  // A view of that name is someone else's: the write fails and says so.
  TempDir dir;
  foreign_base(dir, "CREATE VIEW file_origins AS SELECT id AS file_id FROM files;");
  const Status refused = write_nothing(dir.path());
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("file_origins is a view"), std::string::npos) << refused.error();
}

TEST(OwnTables, ARowBelongsOnlyToTheFileOfItsAreaAndName) {
  TempDir dir;
  const std::string database = foreign_base(dir, "");
  ASSERT_TRUE(write_nothing(dir.path()).ok());
  Result<WritableBase> opened = WritableBase::open(dir.path(), WritableBase::Access::read_write, kWait);
  ASSERT_TRUE(opened.ok());
  WritableBase& base = opened.value();
  FileOrigin origin;
  origin.directory = "sub";
  origin.disk_size = 10;
  origin.kept = kKeptDescription;
  {
    Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base);
    ASSERT_TRUE(transaction.ok());
    ASSERT_TRUE(base.record_origin(1, 5, "A.ZIP", origin).ok());
    ASSERT_TRUE(transaction.value()->commit().ok());
  }
  const auto origin_of_file_1 = [&]() -> std::optional<FileOrigin> {
    const Result<std::vector<StoredFile>> files = base.files_for_import(5);
    EXPECT_TRUE(files.ok());
    if (!files.ok() || files.value().empty()) return std::nullopt;
    return files.value()[0].origin;
  };
  ASSERT_TRUE(origin_of_file_1().has_value());
  EXPECT_EQ(*origin_of_file_1(), origin);

  // Another program deletes the file and adds another, which SQLite gives the same id.
  execute_sql(database, "DELETE FROM files; INSERT INTO files (area, name, size, file_date, uploaded)"
                        " VALUES (5, 'B.ZIP', 3, '2001-02-03', 0)");
  ASSERT_EQ(read_rows(database).at(0).id, 1);
  EXPECT_FALSE(origin_of_file_1().has_value());
  // What `set` keeps for the new file starts afresh, and the old row is gone.
  {
    Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base);
    ASSERT_TRUE(transaction.ok());
    ASSERT_TRUE(base.keep_as_set(1, 5, "B.ZIP", kKeptDate).ok());
    ASSERT_TRUE(transaction.value()->commit().ok());
  }
  FileOrigin kept;
  kept.kept = kKeptDate;
  EXPECT_EQ(origin_of_file_1(), kept);

  // Moved to another area, the file keeps its row, but not its directory.
  {
    Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base);
    ASSERT_TRUE(transaction.ok());
    FileOrigin placed = kept;
    placed.directory = "games";
    ASSERT_TRUE(base.record_origin(1, 5, "B.ZIP", placed).ok());
    FileChanges moved;
    moved.area = 6;
    ASSERT_TRUE(base.change(1, moved).ok());
    ASSERT_TRUE(transaction.value()->commit().ok());
  }
  const Result<std::vector<StoredFile>> in_six = base.files_for_import(6);
  ASSERT_TRUE(in_six.ok());
  ASSERT_EQ(in_six.value().size(), 1u);
  EXPECT_EQ(in_six.value()[0].origin, kept);

  // Rows that another program's deletions left behind: those beyond the largest id
  // go first, as SQLite gives those ids again; all of them in one scan.
  execute_sql(database, "INSERT INTO file_origins (file_id, area, name) VALUES (7, 5, 'GONE.ZIP'), (0, 5, 'OLD.ZIP')");
  {
    Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base);
    ASSERT_TRUE(transaction.ok());
    ASSERT_TRUE(base.forget_origins_beyond_files().ok());
    ASSERT_TRUE(transaction.value()->commit().ok());
  }
  EXPECT_EQ(read_column(database, "SELECT file_id FROM file_origins ORDER BY file_id"), "0 1");
  {
    Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base);
    ASSERT_TRUE(transaction.ok());
    ASSERT_TRUE(base.forget_stale_origins().ok());
    ASSERT_TRUE(transaction.value()->commit().ok());
  }
  EXPECT_EQ(read_column(database, "SELECT file_id FROM file_origins ORDER BY file_id"), "1");

  // A file removed takes its row along.
  {
    Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base);
    ASSERT_TRUE(transaction.ok());
    ASSERT_TRUE(base.remove(1).ok());
    ASSERT_TRUE(transaction.value()->commit().ok());
  }
  execute_sql(database, "INSERT INTO files (area, name, size, file_date, uploaded) VALUES (6, 'B.ZIP', 3, '2001-02-03', 0)");
  EXPECT_FALSE(base.files_for_import(6).value().at(0).origin.has_value());
}

}  // namespace
