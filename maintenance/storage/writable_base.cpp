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

struct WritableBase::Database {
  explicit Database(std::chrono::milliseconds wait) : allowance(wait) {}
  WaitAllowance allowance;  // before `handle`, which uses it until it is closed
  SqliteDatabase handle;
};

namespace {

using StatementPtr = SqliteStatement;

constexpr const char* kSelectNames = "SELECT id, name, size, file_date FROM files WHERE area = ?1 ORDER BY id";
constexpr const char* kSelectAreas = "SELECT DISTINCT area FROM files ORDER BY area";
constexpr const char* kSelectAreaRowsWithoutDescriptions =
    "SELECT id, area, name, size, file_date, uploaded, uploader, downloads, listable"
    " FROM files WHERE area = ?1 ORDER BY id";
constexpr const char* kSelectAllRows =
    "SELECT id, area, name, size, file_date, uploaded, uploader, downloads, listable, description"
    " FROM files ORDER BY area, id";
constexpr const char* kSelectAreaRows =
    "SELECT id, area, name, size, file_date, uploaded, uploader, downloads, listable, description"
    " FROM files WHERE area = ?1 ORDER BY id";
constexpr std::string_view kInsert =
    "INSERT INTO files (area, name, size, file_date, uploaded, uploader, downloads, listable, description) VALUES ";
constexpr std::string_view kInsertValues = "(?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr int kInsertColumns = 9;
// Rows added by one statement: a large import is many times faster so than row by row.
constexpr std::size_t kInsertBatch = WritableBase::kRowsPerInsert;

std::string insert_sql(std::size_t rows) {
  std::string sql(kInsert);
  for (std::size_t i = 0; i < rows; ++i) {
    if (i > 0) sql += ", ";
    sql += kInsertValues;
  }
  return sql;
}
constexpr const char* kRenew =
    "UPDATE files SET name = ?2, size = ?3, file_date = ?4, uploader = COALESCE(?5, uploader),"
    " description = COALESCE(?6, description), uploaded = COALESCE(?7, uploaded) WHERE id = ?1";
constexpr const char* kChange =
    "UPDATE files SET description = COALESCE(?2, description), downloads = COALESCE(?3, downloads),"
    " uploader = COALESCE(?4, uploader), listable = COALESCE(?5, listable), file_date = COALESCE(?6, file_date),"
    " uploaded = COALESCE(?7, uploaded), area = COALESCE(?8, area) WHERE id = ?1";
// A base made by another program may lack the index; every writer puts it back.
constexpr const char* kCreateIndex = "CREATE INDEX IF NOT EXISTS files_area_id ON files (area, id)";
constexpr const char* kRemove = "DELETE FROM files WHERE id = ?1";
constexpr const char* kHasFilesTable = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'files'";

/// Resets a statement and drops its bindings when an operation ends: texts are bound
/// without a copy, and none of them may be referred to after the call that bound it.
class Finished {
 public:
  explicit Finished(sqlite3_stmt* statement) : statement_(statement) {}
  Finished(const Finished&) = delete;
  Finished& operator=(const Finished&) = delete;
  ~Finished() {
    if (statement_ == nullptr) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }

 private:
  sqlite3_stmt* statement_;
};

void bind(sqlite3_stmt* s, int index, std::int64_t value) { sqlite3_bind_int64(s, index, value); }
void bind(sqlite3_stmt* s, int index, const std::string& text) {
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}
template <class T>
void bind(sqlite3_stmt* s, int index, const std::optional<T>& value) {
  if (value) {
    bind(s, index, *value);
  } else {
    sqlite3_bind_null(s, index);
  }
}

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
    row.description.clear();
  }
}

bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

/// Something other than a regular file stands at `path` (a link is followed).
bool is_special_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

struct WritableBase::Statements {
  StatementPtr names, areas, all_rows, area_rows, area_rows_without_descriptions, insert_one, insert_batch, renew,
      change, remove;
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
  if (code != SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  slot.reset(statement);
  return statement;
}

}  // namespace

WritableBase::WritableBase(std::unique_ptr<Database> db, std::string path, std::chrono::milliseconds wait)
    : db_(std::move(db)), statements_(std::make_unique<Statements>()), path_(std::move(path)), wait_(wait) {}
WritableBase::WritableBase(WritableBase&&) noexcept = default;
WritableBase& WritableBase::operator=(WritableBase&&) noexcept = default;
WritableBase::~WritableBase() = default;

Failure WritableBase::failure(int code) const {
  if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    const auto seconds = std::chrono::duration_cast<std::chrono::duration<double>>(wait_).count();
    char waited[64];
    std::snprintf(waited, sizeof waited, "%g", seconds);
    return Failure{path_ + ": in use by another program; gave up after waiting " + waited + " s"};
  }
  if (code == SQLITE_NOTADB) return Failure{path_ + ": not a file base (not an SQLite database)"};
  const char* message = db_ && db_->handle ? sqlite3_errmsg(db_->handle.get()) : sqlite3_errstr(code);
  return Failure{path_ + ": " + message};
}

Status WritableBase::execute(const char* sql) {
  const int code = sqlite3_exec(db_->handle.get(), sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) return failure(code);
  return success();
}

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

  const int flags =
      (access == Access::read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  auto db = std::make_unique<Database>(wait);
  db->handle.reset(raw);
  WritableBase base(std::move(db), path, wait);
  if (opened != SQLITE_OK) return base.failure(opened);
  base.db_->allowance.serve(raw);
  base.db_->allowance.give_up_when(stop_requested);

  int code = SQLITE_OK;
  StatementPtr check;
  if (prepare(raw, check, kHasFilesTable, code) == nullptr) return base.failure(code);
  code = sqlite3_step(check.get());
  if (code != SQLITE_ROW) return base.failure(code);
  const bool has_table = sqlite3_column_int64(check.get(), 0) > 0;
  if (!has_table) return Failure{path + ": not a file base (no table 'files')"};
  // Room for a large import in memory, so that its transaction need not spill to disk.
  if (access == Access::read_write) {
    if (Status cache = base.execute("PRAGMA cache_size = -65536"); !cache.ok()) return cache.failure();
  }
  return base;
}

Result<WritableBase::Creation> WritableBase::create(const std::string& directory, std::chrono::milliseconds wait) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error && !is_directory(directory)) return Failure{directory + ": cannot be created: " + error.message()};
  if (!is_directory(directory)) return Failure{directory + ": not a directory"};

  const std::string path = path_in(directory, kFileBaseDatabaseName);
  if (exists(path)) {
    Result<WritableBase> existing = open(directory, Access::read_only, wait);
    if (!existing.ok()) return Failure{existing.error() + "; left as it is"};
    return Creation::existed;
  }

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
    Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base, false);
    if (!transaction.ok()) return transaction.failure();
    if (Status schema = base.execute(kFileBaseSchema); !schema.ok()) return schema;
    return transaction.value()->commit();
  }();
  if (!made.ok()) {
    unlink(path.c_str());
    return made.failure();
  }
  return Creation::created;
}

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
  if (code != SQLITE_DONE) return failure(code);
  return names;
}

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
    if (Status visited = visit(sqlite3_column_int64(s, 0)); !visited.ok()) return visited;
  }
  if (code != SQLITE_DONE) return failure(code);
  return success();
}

Status WritableBase::each_row(std::int64_t area, bool descriptions, const std::function<Status(const FileRow&)>& visit) {
  int code = SQLITE_OK;
  sqlite3_stmt* s = descriptions ? prepare(db_->handle.get(), statements_->area_rows, kSelectAreaRows, code)
                                 : prepare(db_->handle.get(), statements_->area_rows_without_descriptions,
                                           kSelectAreaRowsWithoutDescriptions, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, area);
  FileRow row;
  while ((code = sqlite3_step(s)) == SQLITE_ROW) {
    read_row(s, row, descriptions);
    if (Status visited = visit(row); !visited.ok()) return visited;
  }
  if (code != SQLITE_DONE) return failure(code);
  return success();
}

Status WritableBase::insert(std::span<const FileRow> rows) {
  static const std::string one = insert_sql(1);
  static const std::string batch = insert_sql(kInsertBatch);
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

Status WritableBase::remove(std::int64_t id) {
  int code = SQLITE_OK;
  sqlite3_stmt* s = prepare(db_->handle.get(), statements_->remove, kRemove, code);
  if (s == nullptr) return failure(code);
  const Finished finished(s);
  bind(s, 1, id);
  code = sqlite3_step(s);
  if (code != SQLITE_DONE) return failure(code);
  return success();
}

Result<std::unique_ptr<WriteTransaction>> WriteTransaction::begin(WritableBase& base, bool ensure_index) {
  if (Status begun = base.execute("BEGIN IMMEDIATE"); !begun.ok()) return begun.failure();
  std::unique_ptr<WriteTransaction> transaction(new WriteTransaction(base));
  if (!ensure_index) return transaction;
  if (Status indexed = base.execute(kCreateIndex); !indexed.ok()) return indexed.failure();
  return transaction;
}

WriteTransaction::~WriteTransaction() {
  if (open_) sqlite3_exec(base_.db_->handle.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

Result<std::unique_ptr<ReadTransaction>> ReadTransaction::begin(WritableBase& base) {
  if (Status begun = base.execute("BEGIN"); !begun.ok()) return begun.failure();
  return std::unique_ptr<ReadTransaction>(new ReadTransaction(base));
}

ReadTransaction::~ReadTransaction() { sqlite3_exec(base_.db_->handle.get(), "COMMIT", nullptr, nullptr, nullptr); }

Status WriteTransaction::commit() {
  Status committed = base_.execute("COMMIT");
  if (committed.ok()) open_ = false;
  return committed;
}
