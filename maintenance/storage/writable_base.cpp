/*
 * Reads and writes a file base through SQLite: the table `files` and the maintenance program's own
 * tables beside it. open() gives a WritableBase, which owns the connection and the statements that
 * prepare() fills in on first use. The methods that change rows open no transaction; a caller
 * groups them under a WriteTransaction, which rolls back unless commit() succeeded. Begun with
 * `ensure_index`, it also repairs or creates the own tables, which the methods that write origins
 * and warning causes need. SQLite's result codes become messages in failure().
 */
#include "maintenance/storage/writable_base.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "filebase/schema.h"
#include "filebase/sqlite_handles.h"
#include "filebase/wait_allowance.h"
#include "maintenance/common/path_in.h"
#include "maintenance/common/stop_signals.h"

namespace {

/// A stop signal ends a wait for another program's lock (stop_signals.h), so that a
/// stopped command does not wait out that lock.
bool stop_requested() { return stop_signal() != 0; }

}  // namespace

// Held through a pointer, so that `allowance` keeps its address for the connection when a
// WritableBase is moved, as when open() returns one.
struct WritableBase::Database {
  explicit Database(std::chrono::milliseconds wait) : allowance(wait) {}
  WaitAllowance allowance;  // before `handle`, which uses it until it is closed
  SqliteDatabase handle;
};

namespace {

using StatementPtr = SqliteStatement;

constexpr const char* kSelectNames = "SELECT id, name, size, file_date FROM files WHERE area = ?1 ORDER BY id";
constexpr const char* kSelectAreas = "SELECT DISTINCT area FROM files ORDER BY area";
// read_row() reads the columns by number, so all row selections share one order. The description
// stands last, which lets this one leave it out without shifting the others.
constexpr const char* kSelectAreaRowsWithoutDescriptions =
    "SELECT id, area, name, size, file_date, uploaded, uploader, downloads, listable"
    " FROM files WHERE area = ?1 ORDER BY id";
constexpr const char* kSelectAllRows =
    "SELECT id, area, name, size, file_date, uploaded, uploader, downloads, listable, description"
    " FROM files ORDER BY area, id";
constexpr const char* kSelectAreaRows =
    "SELECT id, area, name, size, file_date, uploaded, uploader, downloads, listable, description"
    " FROM files WHERE area = ?1 ORDER BY id";
// The columns must stay in the order in which insert() binds them.
constexpr std::string_view kInsert =
    "INSERT INTO files (area, name, size, file_date, uploaded, uploader, downloads, listable, description) VALUES ";
// Bare placeholders are numbered through the whole statement: in a batch the first row has 1 to 9
// and the second 10 to 18.
constexpr std::string_view kInsertValues = "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr int kInsertColumns = 9;
// Rows added by one statement: a large import is many times faster so than row by row.
constexpr std::size_t kInsertBatch = WritableBase::kRowsPerInsert;

/// An INSERT of `rows` rows: `head`, then `values` that many times, joined by commas.
std::string values_sql(std::string_view head, std::string_view values, std::size_t rows) {
  // Two rows give `head`, "(...), (...)". With no rows the SQL would end after VALUES and not
  // parse; the callers pass 1 or kInsertBatch.
  std::string sql(head);
  for (std::size_t i = 0; i < rows; ++i) {
    if (i > 0) sql += ", ";
    sql += values;
  }
  return sql;
}

// Name, size and date are overwritten each time. For the COALESCE columns NULL means "keep what is
// stored". Downloads and listable are not touched.
constexpr const char* kRenew =
    "UPDATE files SET name = ?2, size = ?3, file_date = ?4, uploader = COALESCE(?5, uploader),"
    " description = COALESCE(?6, description), uploaded = COALESCE(?7, uploaded) WHERE id = ?1";
// Every column is optional here: NULL keeps the stored value, while an empty text is not NULL and
// does replace it. No column can be set to NULL this way.
constexpr const char* kChange =
    "UPDATE files SET description = COALESCE(?2, description), downloads = COALESCE(?3, downloads),"
    " uploader = COALESCE(?4, uploader), listable = COALESCE(?5, listable), file_date = COALESCE(?6, file_date),"
    " uploaded = COALESCE(?7, uploaded), area = COALESCE(?8, area) WHERE id = ?1";
// A base made by another program may lack the index; every writer puts it back.
constexpr const char* kCreateIndex = "CREATE INDEX IF NOT EXISTS files_area_id ON files (area, id)";
constexpr const char* kRemove = "DELETE FROM files WHERE id = ?1";
constexpr const char* kHasFilesTable = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'files'";

// The maintenance program's own tables (file_origins.h).
const std::string kSelectForImport = std::string(
    "SELECT f.id, f.name, f.size, f.file_date, f.uploader, f.listable, o.file_id IS NOT NULL, o.directory,"
    " o.disk_size, o.disk_modified, o.description_seen, o.date_seen, o.kept,"
    " CASE WHEN o.description_seen IS NULL THEN f.description END"
    " FROM files AS f LEFT JOIN file_origins AS o ON o.file_id = f.id AND ") + kOriginMatchesFile +
    " WHERE f.area = ?1 ORDER BY f.id";
constexpr const char* kSelectDescription = "SELECT description FROM files WHERE id = ?1";
constexpr const char* kSelectLargestId = "SELECT max(id) FROM files";
constexpr const char* kSelectNewestId = "SELECT max(id) FROM files WHERE area = ?1 AND name = ?2";
// REPLACE drops the old row of the same file_id whole, `kept` included, so a caller must pass on
// whatever it wants to preserve. It works only while file_id is the table's key, which
// ensure_own_tables() sees to.
constexpr std::string_view kInsertOrigin =
    "INSERT OR REPLACE INTO file_origins (file_id, area, name, directory, disk_size, disk_modified,"
    " description_seen, date_seen, kept) VALUES ";
constexpr std::string_view kInsertOriginValues = "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr int kOriginColumns = 9;
constexpr const char* kRemoveOrigin = "DELETE FROM file_origins WHERE file_id = ?1";
// A moved file keeps its origin, but not its directory, which was one of its old area.
const std::string kMoveOrigin = std::string(
    "UPDATE file_origins AS o SET area = ?2, directory = '' WHERE o.file_id = ?1 AND EXISTS"
    " (SELECT 1 FROM files AS f WHERE f.id = o.file_id AND ") + kOriginMatchesFile + ")";
// IS NOT treats a NULL area as different, where <> would give NULL and spare the row. The casts
// compare the names byte for byte, whatever collation the column has.
constexpr const char* kForgetOtherFilesOrigin =
    "DELETE FROM file_origins WHERE file_id = ?1 AND (area IS NOT ?2 OR name IS NULL OR"
    " CAST(name AS BLOB) IS NOT CAST(?3 AS BLOB))";
// The new bits are added to those already there: a stored 1 and a given 2 make 3. The rest of an
// existing row stays as it is.
constexpr const char* kKeepAsSet =
    "INSERT INTO file_origins (file_id, area, name, kept) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (file_id) DO UPDATE SET kept = kept | excluded.kept";
// Spliced-in kOriginMatchesFile is used with the aliases o and f in each statement here, so they
// must not be renamed in one place alone.
const std::string kForgetStaleOrigins = std::string(
    "DELETE FROM file_origins AS o WHERE NOT EXISTS (SELECT 1 FROM files AS f WHERE f.id = o.file_id AND ") +
    kOriginMatchesFile + ")";
constexpr const char* kSelectWarningCauses = "SELECT cause FROM import_warnings WHERE area = ?1 AND run = ?2";
constexpr const char* kForgetWarningCauses = "DELETE FROM import_warnings WHERE area = ?1 AND run = ?2";
constexpr const char* kInsertWarningCause = "INSERT INTO import_warnings (area, run, cause) VALUES (?1, ?2, ?3)";
constexpr const char* kKindOfObject = "SELECT type FROM sqlite_master WHERE name = ?1";

/// Resets a statement and drops its bindings when an operation ends: texts are bound
/// without a copy, and none of them may be referred to after the call that bound it.
class Finished {
 public:
  explicit Finished(sqlite3_stmt* statement) : statement_(statement) {}
  Finished(const Finished&) = delete;
  Finished& operator=(const Finished&) = delete;
  ~Finished() {
    if (statement_ == nullptr) return;
    // Also ends a SELECT that was left before its last row, which could otherwise keep a read
    // transaction open on the base.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3_stmt* statement_;
};

void bind(sqlite3_stmt* s, int index, std::int64_t value) { sqlite3_bind_int64(s, index, value); }
// SQLite keeps only the pointer, so `text` must stay alive and unchanged until the statement has
// been stepped and its bindings dropped. The explicit length keeps embedded zero bytes, and an
// empty string is bound as empty text, not as NULL.
void bind(sqlite3_stmt* s, int index, const std::string& text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}
// An absent value becomes NULL, which the COALESCE updates take as "leave it" and the origin
// columns store as "not known".
template <class T>
void bind(sqlite3_stmt* s, int index, const std::optional<T>& value) {
  if (value) {
    bind(s, index, *value);
  } else {
    sqlite3_bind_null(s, index);
  }
}

// The text must be fetched before its length: fetching may convert the value, and the length is
// that of the converted text. NULL comes back as an empty string, so callers that must tell the
// two apart ask for the column type first.
std::string column_bytes(sqlite3_stmt* s, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(s, index)));
}

/// The columns of a row, in the order of the row selections, into `row`; its strings
/// keep the room they had.
void read_row(sqlite3_stmt* s, FileRow& row, bool description) {
  const auto assign = [s](std::string& text, int index) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
    text.assign(bytes == nullptr ? "" : bytes, bytes == nullptr ? 0 : static_cast<std::size_t>(sqlite3_column_bytes(s, index)));
  };
  row.id = sqlite3_column_int64(s, 0);
  row.area = sqlite3_column_int64(s, 1);
  assign(row.name, 2);
  row.size = sqlite3_column_int64(s, 3);
  assign(row.file_date, 4);
  row.uploaded = sqlite3_column_int64(s, 5);
  assign(row.uploader, 6);
  row.downloads = sqlite3_column_int64(s, 7);
  row.listable = sqlite3_column_int64(s, 8);
  if (description) {
    assign(row.description, 9);
  } else {
    // A reused row may still hold the text of an earlier read.
    row.description.clear();
  }
}

// lstat does not follow links, so a dangling link counts as existing and create() will not make a
// database through it.
bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

/// Something other than a regular file stands at `path` (a link is followed).
bool is_special_file(const std::string& path) {
  struct stat info {};
  // A path that stat cannot reach is not called special; opening it then reports the actual error.
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Each slot belongs to one SQL text. prepare() does not look at `sql` again once a slot is filled,
// so sharing a slot between two texts would run the wrong one.
struct WritableBase::Statements {
  StatementPtr names, areas, all_rows, area_rows, area_rows_without_descriptions, insert_one, insert_batch, renew,
      change, remove;
  StatementPtr for_import, description, largest_id, newest_id, origin_one,
      origin_batch, remove_origin, move_origin, forget_other_files_origin, keep_as_set, warning_causes,
      forget_warning_causes, insert_warning_cause;
};

namespace {

/// The statement of `slot`, prepared on first use and reset for every later one.
sqlite3_stmt* prepare(sqlite3* db, StatementPtr& slot, const char* sql, int& code) {
  if (slot) {
    sqlite3_reset(slot.get());
    sqlite3_clear_bindings(slot.get());
    code = SQLITE_OK;
    return slot.get();
  }
  sqlite3_stmt* statement = nullptr;
  code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  // The slot stays empty after an error, so the next call prepares afresh; `code` tells the caller
  // why. Finalizing a null statement does nothing.
  if (code != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  slot.reset(statement);
  return statement;
}

}  // namespace

// A value counts as set when its optional is present, even if it holds an empty text. Description
// and uploader together give 1 | 8 = 9. A change of area has no bit, so a move alone gives 0.
unsigned kept_values(const FileChanges& changes) {
  return (changes.description ? kKeptDescription : 0U) | (changes.file_date ? kKeptDate : 0U) |
         (changes.uploaded ? kKeptUploaded : 0U) | (changes.uploader ? kKeptUploader : 0U) |
         (changes.downloads ? kKeptDownloads : 0U) | (changes.listable ? kKeptListing : 0U);
}

WritableBase::WritableBase(std::unique_ptr<Database> db, std::string path, std::chrono::milliseconds wait)
    : db_(std::move(db)), statements_(std::make_unique<Statements>()), path_(std::move(path)), wait_(wait) {}
// Defined here, where Database and Statements are complete types, as the unique_ptr members need
// for destroying them.
WritableBase::WritableBase(WritableBase&&) noexcept = default;
WritableBase& WritableBase::operator=(WritableBase&&) noexcept = default;
WritableBase::~WritableBase() = default;

// sqlite3_errmsg() tells of the connection's latest call, so this must run before any other call
// on it. In a return statement it does: the message is built before a Finished resets its
// statement.
Failure WritableBase::failure(int code) const {
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    // A fractional duration keeps parts of a second: 1500 ms prints as 1.5 and 5000 ms as 5.
    const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(wait_).count();
    char waited[64];
    std::snprintf(waited, sizeof waited, "%g", seconds);
    return Failure{path_ + ": in use by another program; gave up after waiting " + waited + " s"};
  }
  if (code == SQLITE_NOTADB) return Failure{path_ + ": not a file base (not an SQLite database)"};
  // There may be no connection to ask, as when sqlite3_open_v2() could not allocate one; the
  // general text for the code serves then.
  const char* message = db_ && db_->handle ? sqlite3_errmsg(db_->handle.get()) : sqlite3_errstr(code);
  return Failure{path_ + ": " + message};
}

// For SQL without parameters or wanted results. The string may hold several statements, as a
// schema does; the first error ends the run, and those before it stay done unless a transaction is
// rolled back.
Status WritableBase::execute(const char* sql) {
  const int code = sqlite3_exec(db_->handle.get(), sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return failure(code);
  return success();
}

// Checks the path step by step so that each usual mistake gets its own message, then opens it and
// makes sure that it has a table `files`. The database is never created here.
Result<WritableBase> WritableBase::open(const std::string& directory, Access access, std::chrono::milliseconds wait) {
  struct stat info {};
  if (stat(directory.c_str(), &info) != 0) return Failure{directory + ": no file base here (no such directory)"};
  if (!S_ISDIR(info.st_mode)) return Failure{directory + ": not a directory"};
  const std::string path = path_in(directory, kFileBaseDatabaseName);
  if (!exists(path)) {
    return Failure{directory + ": holds no file base (no " + kFileBaseDatabaseName + "; 'filebase init " + directory +
                   "' creates one)"};
  }
  // SQLite would open a FIFO and wait in open() for a writer that never comes.
  if (is_special_file(path)) return Failure{path + ": not a file base (not a regular file)"};

  // Without SQLITE_OPEN_CREATE, a file that vanishes after the check above is an error instead of
  // a new empty database. SQLITE_OPEN_NOMUTEX means that one connection must not be used by two
  // threads at once.
  const int flags =
      (access == Access::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  auto db = std::make_unique<Database>(wait);
  // sqlite3_open_v2() can return a connection even when it fails. It is owned before the code is
  // looked at, so it gets closed and failure() can still read its message.
  db->handle.reset(raw);
  WritableBase base(std::move(db), path, wait);
  if (opened != SQLITE_OK) return base.failure(opened);
  // Set before the first statement, as even the check below may meet another program's lock.
  base.db_->allowance.serve(raw);
  base.db_->allowance.give_up_when(stop_requested);

  int code = SQLITE_OK;
  // Declared after `base`, so on an early return it is finalized before the connection closes.
  StatementPtr check;
  // SQLite reads the file only when it is first needed, so a file that is no database shows itself
  // here and not at opening.
  if (prepare(raw, check, kHasFilesTable, code) == nullptr) return base.failure(code);
  code = sqlite3_step(check.get());
  if (code != SQLITE_ROW) return base.failure(code);
  const bool has_table = sqlite3_column_int64(check.get(), 0) > 0;
  if (!has_table) return Failure{path + ": not a file base (no table 'files')"};
  // Room for a large import in memory, so that its transaction need not spill to disk.
  if (access == Access::read_write) {
    // A negative cache size counts KiB: 65536 KiB are 64 MiB.
    if (Status cache = base.execute("PRAGMA cache_size = -65536"); !cache.ok()) return cache.failure();
  }
  return base;
}

// Tells a base that was already there (`existed`) from a new one. An existing one is opened
// read-only, just to see that it is a file base, and is not changed.
Result<WritableBase::Creation> WritableBase::create(const std::string& directory, std::chrono::milliseconds wait) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  // An error counts only if no directory stands there afterwards; another process may have made it
  // in the meantime.
  if (error && !is_directory(directory)) return Failure{directory + ": cannot be created: " + error.message()};
  if (!is_directory(directory)) return Failure{directory + ": not a directory"};

  const std::string path = path_in(directory, kFileBaseDatabaseName);
  if (exists(path)) {
    Result<WritableBase> existing = open(directory, Access::read_only, wait);
    if (!existing.ok()) return Failure{existing.error() + "; left as it is"};
    return Creation::existed;
  }

  // The lambda gives the connection and the transaction a scope of their own: after an error the
  // rollback is done and the database closed before unlink() runs.
  Status made = [&]() -> Status {
    sqlite3* raw = nullptr;
    const int opened =
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto db = std::make_unique<Database>(wait);
    db->handle.reset(raw);
    WritableBase base(std::move(db), path, wait);
    if (opened != SQLITE_OK) return base.failure(opened);
    base.db_->allowance.serve(raw);
    base.db_->allowance.give_up_when(stop_requested);
    // There is no table `files` to index yet, so begin() must not ensure the index. Both schemas
    // go into this one transaction, so other programs see both or neither.
    Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base, false);
    if (!transaction.ok()) return transaction.failure();
    if (Status schema = base.execute(kFileBaseSchema); !schema.ok()) return schema;
    if (Status own = base.execute(kOwnTablesSchema); !own.ok()) return own;
    return transaction.value()->commit();
  }();
  if (!made.ok()) {
    unlink(path.c_str());
    return made.failure();
  }
  return Creation::created;
}

// The names come in order of id, and an area without files gives an empty list, not a failure.
Result<std::vector<NamedFile>> WritableBase::names_in_area(std::int64_t area) {
  int code = SQLITE_OK;
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->names, kSelectNames, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, area);
  std::vector<NamedFile> names;
  while ((code = sqlite3_step(s)) == SQLITE_ROW) {
    names.push_back(
        NamedFile{sqlite3_column_int64(s, 0), column_bytes(s, 1), sqlite3_column_int64(s, 2), column_bytes(s, 3)});
  }
  // The loop ends on errors too; only SQLITE_DONE means the list is complete, and a partial one is
  // dropped.
  if (code != SQLITE_DONE) return failure(code);
  return names;
}

// Holds every selected row in memory, descriptions included; each_row() passes them on one at a
// time instead. Without an area the rows are sorted by area, then id.
Result<std::vector<FileRow>> WritableBase::rows(std::optional<std::int64_t> area) {
  int code = SQLITE_OK;
  sqlite3_stmt* s = area ? prepare(db_->handle.get(), statements_->area_rows, kSelectAreaRows, code)
                         : prepare(db_->handle.get(), statements_->all_rows, kSelectAllRows, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  if (area) bind(s, 1, *area);
  std::vector<FileRow> rows;
  while ((code = sqlite3_step(s)) == SQLITE_ROW) read_row(s, rows.emplace_back(), true);
  if (code != SQLITE_DONE) return failure(code);
  return rows;
}

Status WritableBase::each_area(const std::function<Status(std::int64_t area)>& visit) {
  // A statement of its own, not the kept one: `visit` may read the base meanwhile, but
  // nothing else lists the areas.
  int code = SQLITE_OK;
  StatementPtr areas;
  sqlite3_stmt* s = prepare(db_->handle.get(), areas, kSelectAreas, code);
  if (s == nullptr) return failure(code);
  while ((code = sqlite3_step(s)) == SQLITE_ROW) {
    // A failure of `visit` ends the walk and is returned unchanged.
    if (Status visited = visit(sqlite3_column_int64(s, 0)); !visited.ok()) return visited;
  }
  if (code != SQLITE_DONE) return failure(code);
  return success();
}

// `visit` must not use the statement that is being walked, since prepare() would reset it under
// the loop. With descriptions that statement is shared with rows() of an area; a nested each_row()
// with the same `descriptions` shares it as well.
Status WritableBase::each_row(std::int64_t area, bool descriptions, const std::function<Status(const FileRow&)>& visit) {
  int code = SQLITE_OK;
  sqlite3_stmt* s = descriptions ? prepare(db_->handle.get(), statements_->area_rows, kSelectAreaRows, code)
                                 : prepare(db_->handle.get(), statements_->area_rows_without_descriptions,
                                           kSelectAreaRowsWithoutDescriptions, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, area);
  // One row is refilled for the whole walk, which saves allocations; a visitor must copy what it
  // wants to keep after it returns.
  FileRow row;
  while ((code = sqlite3_step(s)) == SQLITE_ROW) {
    read_row(s, row, descriptions);
    if (Status visited = visit(row); !visited.ok()) return visited;
  }
  if (code != SQLITE_DONE) return failure(code);
  return success();
}

// Inserts full batches while enough rows remain and the others singly, so two prepared statements
// serve any number: two batches and 3 rows more take 5 steps. The rows' own ids are ignored, as
// SQLite assigns them. After a failure the earlier batches stay until the caller's transaction is
// rolled back.
Status WritableBase::insert(std::span<const FileRow> rows) {
  static const std::string one = values_sql(kInsert, kInsertValues, 1);
  static const std::string batch = values_sql(kInsert, kInsertValues, kInsertBatch);
  std::size_t done = 0;
  while (done < rows.size()) {
    const bool whole_batch = rows.size() - done >= kInsertBatch;
    const std::size_t count = whole_batch ? kInsertBatch : 1;
    int code = SQLITE_OK;
    sqlite3_stmt* s = whole_batch
                          ? prepare(db_->handle.get(), statements_->insert_batch, batch.c_str(), code)
                          : prepare(db_->handle.get(), statements_->insert_one, one.c_str(), code);
    if (s == nullptr) return failure(code);
    const Finished finished(s);
    for (std::size_t i = 0; i < count; ++i) {
      const FileRow& row = rows[done + i];
      // Placeholders used by the rows before this one: for i = 2 it is 18, and the row binds 19 to
      // 27.
      const int first = static_cast<int>(i) * kInsertColumns;
      bind(s, first + 1, row.area);
      bind(s, first + 2, row.name);
      bind(s, first + 3, row.size);
      bind(s, first + 4, row.file_date);
      bind(s, first + 5, row.uploaded);
      bind(s, first + 6, row.uploader);
      bind(s, first + 7, row.downloads);
      bind(s, first + 8, row.listable);
      bind(s, first + 9, row.description);
    }
    code = sqlite3_step(s);
    if (code != SQLITE_DONE) return failure(code);
    done += count;
  }
  return success();
}

// An id that no row has updates nothing and still counts as success.
Status WritableBase::renew(std::int64_t id, const FileRenewal& renewal) {
  int code = SQLITE_OK;
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->renew, kRenew, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, id);
  bind(s, 2, renewal.name);
  bind(s, 3, renewal.size);
  bind(s, 4, renewal.file_date);
  bind(s, 5, renewal.uploader);
  bind(s, 6, renewal.description);
  bind(s, 7, renewal.uploaded);
  code = sqlite3_step(s);
  if (code != SQLITE_DONE) return failure(code);
  return success();
}

Status WritableBase::change(std::int64_t id, const FileChanges& changes) {
  int code = SQLITE_OK;
  // The origin has to move first: kMoveOrigin touches it only while it still matches the row in
  // `files`. Once the area there had changed, the two would no longer match and the origin would
  // be left behind as stale. A caller needs a transaction to keep both updates together.
  if (changes.area) {
    sqlite3_stmt* moved = prepare(db_->handle.get(), statements_->move_origin, kMoveOrigin.c_str(), code);
    if (moved == nullptr) return failure(code);
    const Finished finished_move(moved);
    bind(moved, 1, id);
    bind(moved, 2, *changes.area);
    if ((code = sqlite3_step(moved)) != SQLITE_DONE) return failure(code);
  }
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->change, kChange, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, id);
  bind(s, 2, changes.description);
  bind(s, 3, changes.downloads);
  bind(s, 4, changes.uploader);
  bind(s, 5, changes.listable);
  bind(s, 6, changes.file_date);
  bind(s, 7, changes.uploaded);
  bind(s, 8, changes.area);
  code = sqlite3_step(s);
  if (code != SQLITE_DONE) return failure(code);
  return success();
}

// Takes the origin away along with the file, because SQLite may give the id to a later file. The
// first statement needs the table file_origins to exist, and an id without rows is no failure.
Status WritableBase::remove(std::int64_t id) {
  for (auto [slot, sql] : {std::pair{&statements_->remove_origin, kRemoveOrigin}, std::pair{&statements_->remove, kRemove}}) {
    int code = SQLITE_OK;
    sqlite3_stmt* s = prepare(db_->handle.get(), *slot, sql, code);
    if (s == nullptr) return failure(code);
    const Finished finished(s);
    bind(s, 1, id);
    code = sqlite3_step(s);
    if (code != SQLITE_DONE) return failure(code);
  }
  return success();
}

// Returns every file of the area in order of id, with its origin where a matching one exists. The
// join condition includes kOriginMatchesFile, so an origin left by another file with the same id
// reads as none.
Result<std::vector<StoredFile>> WritableBase::files_for_import(std::int64_t area) {
  int code = SQLITE_OK;
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->for_import, kSelectForImport.c_str(), code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, area);
  // sqlite3_column_int64() turns NULL into 0, which could pass for a real size, time or hash. The
  // type is asked before the value is read.
  const auto optional_int = [s](int column) -> std::optional<std::int64_t> {
    if (sqlite3_column_type(s, column) == SQLITE_NULL) return std::nullopt;
    return sqlite3_column_int64(s, column);
  };
  std::vector<StoredFile> files;
  while ((code = sqlite3_step(s)) == SQLITE_ROW) {
    StoredFile& file = files.emplace_back();
    file.id = sqlite3_column_int64(s, 0);
    file.name = column_bytes(s, 1);
    file.size = sqlite3_column_int64(s, 2);
    file.file_date = column_bytes(s, 3);
    file.uploader = column_bytes(s, 4);
    file.listable = sqlite3_column_int64(s, 5);
    // Column 6 says whether the join found an origin. Its other columns may be NULL even when it
    // did, so they cannot tell.
    if (sqlite3_column_int64(s, 6) != 0) {
      FileOrigin& origin = file.origin.emplace();
      origin.directory = column_bytes(s, 7);
      origin.disk_size = optional_int(8);
      origin.disk_modified = optional_int(9);
      origin.description_seen = optional_int(10);
      if (sqlite3_column_type(s, 11) != SQLITE_NULL) origin.date_seen = column_bytes(s, 11);
      origin.kept = static_cast<unsigned>(sqlite3_column_int64(s, 12));
    }
    // The query gives the text only where no description hash is remembered; otherwise the field
    // stays unset, which spares reading long texts. description_of() fetches one when it is
    // needed.
    if (sqlite3_column_type(s, 13) != SQLITE_NULL) file.description = column_bytes(s, 13);
  }
  if (code != SQLITE_DONE) return failure(code);
  return files;
}

Result<std::string> WritableBase::description_of(std::int64_t id) {
  int code = SQLITE_OK;
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->description, kSelectDescription, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, id);
  code = sqlite3_step(s);
  // A missing row gives the same empty string as an empty description.
  if (code == SQLITE_DONE) return std::string();
  if (code != SQLITE_ROW) return failure(code);
  return column_bytes(s, 0);
}

Result<std::int64_t> WritableBase::largest_id() {
  int code = SQLITE_OK;
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->largest_id, kSelectLargestId, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  if ((code = sqlite3_step(s)) != SQLITE_ROW) return failure(code);
  // max() gives one row even for an empty table; its NULL reads as 0.
  return sqlite3_column_int64(s, 0);
}

namespace {

// `first` is the number of placeholders before this row: 0 for a single row, 9 for the second of a
// batch. The order must follow the columns of kInsertOrigin.
void bind_origin(sqlite3_stmt* s, int first, std::int64_t id, std::int64_t area, const std::string& name,
                 const FileOrigin& origin) {
  bind(s, first + 1, id);
  bind(s, first + 2, area);
  bind(s, first + 3, name);
  bind(s, first + 4, origin.directory);
  bind(s, first + 5, origin.disk_size);
  bind(s, first + 6, origin.disk_modified);
  bind(s, first + 7, origin.description_seen);
  bind(s, first + 8, origin.date_seen);
  bind(s, first + 9, static_cast<std::int64_t>(origin.kept));
}

}  // namespace

// Stores rows together with their origins, paired by position, so `origins` needs at least as many
// elements as `rows`. Each row's `id` is the id the caller expects it to get, or 0; it is only
// compared with what SQLite gave, never stored as such.
Status WritableBase::insert(std::span<const FileRow> rows, std::span<const FileOrigin> origins) {
  static const std::string origin_one = values_sql(kInsertOrigin, kInsertOriginValues, 1);
  static const std::string origin_batch = values_sql(kInsertOrigin, kInsertOriginValues, kInsertBatch);
  sqlite3* db = db_->handle.get();
  std::vector<std::int64_t> ids;
  std::size_t done = 0;
  while (done < rows.size()) {
    // The rows as insert() stores them: SQLite gives the ids, appending each row at
    // the end of the table, which is faster than placing a row of a given id.
    const bool whole_batch = rows.size() - done >= kInsertBatch;
    const std::size_t count = whole_batch ? kInsertBatch : 1;
    // A part is one full batch or one row, so the insert() below runs a single statement for it.
    const std::span<const FileRow> part = rows.subspan(done, count);
    if (Status inserted = insert(part); !inserted.ok()) return inserted;
    // Each row got the id after the largest, as the caller expects, unless the largest
    // was the last id there is, after which SQLite chooses ids at random.
    const std::int64_t last = sqlite3_last_insert_rowid(db);
    ids.clear();
    // The ids of a part should run up to `last` without a gap: if it had 3 rows and `last` were
    // 12, they would be 10, 11 and 12. One mismatch, or an id of 0, sends the whole part to the
    // lookup by name.
    bool as_expected = part.back().id == last;
    for (std::size_t i = 0; i < count && as_expected; ++i) {
      as_expected = part[i].id != 0 && part[i].id == last - static_cast<std::int64_t>(count - 1 - i);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (as_expected) {
        ids.push_back(part[i].id);
        continue;
      }
      // Costs a query per row, which is why the expected ids are tried first.
      Result<std::int64_t> id = id_of_newest(part[i].area, part[i].name);
      if (!id.ok()) return id.failure();
      ids.push_back(id.value());
    }
    int code = SQLITE_OK;
    sqlite3_stmt* o = whole_batch ? prepare(db, statements_->origin_batch, origin_batch.c_str(), code)
                                  : prepare(db, statements_->origin_one, origin_one.c_str(), code);
    if (o == nullptr) return failure(code);
    const Finished finished(o);
    for (std::size_t i = 0; i < count; ++i) {
      bind_origin(o, static_cast<int>(i) * kOriginColumns, ids[i], part[i].area, part[i].name, origins[done + i]);
    }
    if ((code = sqlite3_step(o)) != SQLITE_DONE) return failure(code);
    done += count;
  }
  return success();
}

Result<std::int64_t> WritableBase::id_of_newest(std::int64_t area, const std::string& name) {
  int code = SQLITE_OK;
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->newest_id, kSelectNewestId, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, area);
  bind(s, 2, name);
  if ((code = sqlite3_step(s)) != SQLITE_ROW) return failure(code == SQLITE_DONE ? SQLITE_INTERNAL : code);
  return sqlite3_column_int64(s, 0);
}

// Writes the row whole, replacing an older one of this id: the `kept` bits become exactly those in
// `origin`, whereas keep_as_set() only adds bits.
Status WritableBase::record_origin(std::int64_t id, std::int64_t area, const std::string& name,
                                   const FileOrigin& origin) {
  static const std::string one = values_sql(kInsertOrigin, kInsertOriginValues, 1);
  int code = SQLITE_OK;
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->origin_one, one.c_str(), code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind_origin(s, 0, id, area, name, origin);
  if ((code = sqlite3_step(s)) != SQLITE_DONE) return failure(code);
  return success();
}

// The order of the two statements counts. If another file's row stayed, the second would only add
// bits to it: with 4 stored and 1 given, the result would be 5, still under the old area and name.
Status WritableBase::keep_as_set(std::int64_t id, std::int64_t area, const std::string& name, unsigned kept) {
  // The row that the id has may be of another file, which had the id before.
  for (auto [slot, sql] : {std::pair{&statements_->forget_other_files_origin, kForgetOtherFilesOrigin},
                           std::pair{&statements_->keep_as_set, kKeepAsSet}}) {
    int code = SQLITE_OK;
    sqlite3_stmt* s = prepare(db_->handle.get(), *slot, sql, code);
    if (s == nullptr) return failure(code);
    const Finished finished(s);
    bind(s, 1, id);
    bind(s, 2, area);
    bind(s, 3, name);
    // The first statement has only three parameters; the bits belong to the second.
    if (slot == &statements_->keep_as_set) bind(s, 4, static_cast<std::int64_t>(kept));
    if ((code = sqlite3_step(s)) != SQLITE_DONE) return failure(code);
  }
  return success();
}

// Checks every origin against `files`, not just those beyond the largest id.
Status WritableBase::forget_stale_origins() { return execute(kForgetStaleOrigins.c_str()); }

// These are the ids that SQLite hands out next, so what is left there could meet a new file. For
// an empty `files` max(id) is NULL, and comparing with that would delete nothing; coalesce makes
// it 0, so all origins with positive ids go.
Status WritableBase::forget_origins_beyond_files() {
  return execute("DELETE FROM file_origins WHERE file_id > (SELECT coalesce(max(id), 0) FROM files)");
}

namespace {

/// The type of the schema object `name` ("table", "view", ...); empty when there is none.
Result<std::string> kind_of_object(sqlite3* db, const char* name, int& code) {
  StatementPtr statement;
  sqlite3_stmt* s = prepare(db, statement, kKindOfObject, code);
  // The Failure is empty on purpose: the caller makes the message from `code` with failure().
  if (s == nullptr) return Failure{};
  sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
  code = sqlite3_step(s);
  if (code == SQLITE_DONE) return std::string();
  if (code != SQLITE_ROW) return Failure{};
  return column_bytes(s, 0);
}

/// The columns of the table `name` and whether each is its primary key.
Result<std::vector<std::pair<std::string, bool>>> columns_of(sqlite3* db, const std::string& name, int& code) {
  StatementPtr statement;
  const std::string sql = "PRAGMA table_info(" + name + ")";
  sqlite3_stmt* s = prepare(db, statement, sql.c_str(), code);
  if (s == nullptr) return Failure{};
  std::vector<std::pair<std::string, bool>> columns;
  while ((code = sqlite3_step(s)) == SQLITE_ROW) {
    // In the result of table_info, column 1 is the name and column 5 the place in the primary key,
    // counted from 1, with 0 for a column outside it.
    columns.emplace_back(column_bytes(s, 1), sqlite3_column_int64(s, 5) == 1);
  }
  if (code != SQLITE_DONE) return Failure{};
  return columns;
}

}  // namespace

// Works on a base opened read-only too, as it repairs nothing. With no table, something else under
// its name, or a column lacking, the answer is an empty list. These checks come first because
// preparing the SELECT would fail in such a base.
Result<std::vector<std::int64_t>> WritableBase::warning_causes(std::int64_t area, std::int64_t run) {
  int code = SQLITE_OK;
  const Result<std::string> kind = kind_of_object(db_->handle.get(), kImportWarningsTable, code);
  if (!kind.ok()) return failure(code);
  std::vector<std::int64_t> causes;
  if (kind.value() != "table") return causes;
  const Result<std::vector<std::pair<std::string, bool>>> columns = columns_of(db_->handle.get(), kImportWarningsTable, code);
  if (!columns.ok()) return failure(code);
  for (const char* wanted : kImportWarningsColumns) {
    // SQLite ignores ASCII case in column names, so the comparison does too.
    if (std::none_of(columns.value().begin(), columns.value().end(),
                     [wanted](const auto& column) { return sqlite3_stricmp(column.first.c_str(), wanted) == 0; })) {
      return causes;  // a damaged table remembers nothing
    }
  }
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->warning_causes, kSelectWarningCauses, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, area);
  bind(s, 2, run);
  while ((code = sqlite3_step(s)) == SQLITE_ROW) causes.push_back(sqlite3_column_int64(s, 0));
  if (code != SQLITE_DONE) return failure(code);
  return causes;
}

// Deletes what is remembered for this area and run, then inserts the new causes, so an empty
// `causes` just clears them. Only a transaction of the caller makes this one step.
Status WritableBase::replace_warning_causes(std::int64_t area, std::int64_t run, std::span<const std::int64_t> causes) {
  int code = SQLITE_OK;
  {
    sqlite3_stmt* s = prepare(db_->handle.get(), statements_->forget_warning_causes, kForgetWarningCauses, code);
    if (s == nullptr) return failure(code);
    const Finished finished(s);
    bind(s, 1, area);
    bind(s, 2, run);
    if ((code = sqlite3_step(s)) != SQLITE_DONE) return failure(code);
  }
  for (const std::int64_t cause : causes) {
    sqlite3_stmt* s = prepare(db_->handle.get(), statements_->insert_warning_cause, kInsertWarningCause, code);
    if (s == nullptr) return failure(code);
    const Finished finished(s);
    bind(s, 1, area);
    bind(s, 2, run);
    bind(s, 3, cause);
    if ((code = sqlite3_step(s)) != SQLITE_DONE) return failure(code);
  }
  return success();
}

// Brings the own tables into a usable state: a missing one is left to the schema at the end, an
// unusable one is dropped for the schema to make anew, and a file_origins that merely lacks
// columns gets them added. Anything but a table under these names is a failure, since it is not
// this program's to drop. It belongs in a write transaction, so that nobody sees a table dropped
// but not yet remade.
Status WritableBase::ensure_own_tables() {
  sqlite3* db = db_->handle.get();
  int code = SQLITE_OK;
  for (const char* table : {kFileOriginsTable, kImportWarningsTable}) {
    const Result<std::string> kind = kind_of_object(db, table, code);
    if (!kind.ok()) return failure(code);
    if (kind.value().empty()) continue;
    if (kind.value() != "table") {
      return Failure{path_ + ": " + table + " is a " + kind.value() +
                     ", not the table of filebase's own that the name is kept for; rename or drop it"};
    }
    const Result<std::vector<std::pair<std::string, bool>>> columns = columns_of(db, table, code);
    if (!columns.ok()) return failure(code);
    const auto has = [&columns](const char* wanted) {
      return std::any_of(columns.value().begin(), columns.value().end(),
                         [wanted](const auto& column) { return sqlite3_stricmp(column.first.c_str(), wanted) == 0; });
    };
    const bool origins = std::string_view(table) == kFileOriginsTable;
    // file_origins must be keyed by file_id; the memory of warnings is only rebuilt.
    const bool keyed = std::any_of(columns.value().begin(), columns.value().end(), [](const auto& column) {
      return sqlite3_stricmp(column.first.c_str(), "file_id") == 0 && column.second;
    });
    bool whole = origins ? keyed : true;
    if (!origins) {
      // import_warnings must have all its columns; it is not repaired one by one like
      // file_origins.
      for (const char* column : kImportWarningsColumns) whole = whole && has(column);
    }
    if (!whole) {
      const std::string drop = std::string("DROP TABLE ") + table;
      if (Status dropped = execute(drop.c_str()); !dropped.ok()) return dropped;
      // `columns` describes the dropped table now, so the repair below must not go by it.
      continue;
    }
    if (!origins) continue;
    // Adding columns keeps the rows that are there. The key could not be restored like this, as
    // ALTER TABLE cannot add a PRIMARY KEY column.
    for (const OwnColumn& column : kFileOriginsColumns) {
      if (has(column.name)) continue;
      const std::string add = std::string("ALTER TABLE file_origins ADD COLUMN ") + column.name + " " + column.definition;
      if (Status added = execute(add.c_str()); !added.ok()) return added;
    }
  }
  return execute(kOwnTablesSchema);
}

Result<std::unique_ptr<WriteTransaction>> WriteTransaction::begin(WritableBase& base, bool ensure_index) {
  // IMMEDIATE takes the write lock now, so any wait for another writer happens before work is
  // done. With a plain BEGIN it would come at the first write, where a transaction that has
  // already read may be refused at once.
  if (Status begun = base.execute("BEGIN IMMEDIATE"); !begun.ok()) return begun.failure();
  // Made directly after BEGIN, so that each failure below destroys it and thereby rolls back.
  std::unique_ptr<WriteTransaction> transaction(new WriteTransaction(base));
  if (!ensure_index) return transaction;
  if (Status indexed = base.execute(kCreateIndex); !indexed.ok()) return indexed.failure();
  if (Status own = base.ensure_own_tables(); !own.ok()) return own.failure();
  return transaction;
}

// The base must outlive the transaction, whose end goes through the base's connection. The result
// of ROLLBACK is not used: SQLite may already have rolled back by itself after a grave error, and
// then this merely fails.
WriteTransaction::~WriteTransaction() {
  if (open_) sqlite3_exec(base_.db_->handle.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

// A plain BEGIN takes no lock yet. The first SELECT fixes the state of the base, and all later
// reads see that same state until the transaction is destroyed.
Result<std::unique_ptr<ReadTransaction>> ReadTransaction::begin(WritableBase& base) {
  if (Status begun = base.execute("BEGIN"); !begun.ok()) return begun.failure();
  return std::unique_ptr<ReadTransaction>(new ReadTransaction(base));
}

ReadTransaction::~ReadTransaction() { sqlite3_exec(base_.db_->handle.get(), "COMMIT", nullptr, nullptr, nullptr); }

Status WriteTransaction::commit() {
  Status committed = base_.execute("COMMIT");
  // A COMMIT that fails, for instance on a lock, can leave the transaction open. `open_` then
  // stays true, so the destructor still rolls back.
  if (committed.ok()) open_ = false;
  return committed;
}
