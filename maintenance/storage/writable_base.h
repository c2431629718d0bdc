#pragma once
// The file base as this program writes it: the SQLite database filebase.db in the base
// directory, in exactly the format of filebase/schema.h.
//   - Another program (the list generator, a board) may hold the database: the calls
//     on one WritableBase, its opening included, wait for locks up to the wait given at
//     opening in all (not each of them anew), and then give up.
//   - Every change is made inside a WriteTransaction (BEGIN IMMEDIATE ... COMMIT); one
//     that is not committed is rolled back, so a base is never left half-changed. Each
//     creates the index on (area, id) when the base lacks it, without which the list
//     generator reads an area many times slower.
//   - What is read in several steps is read inside a ReadTransaction, so that all of it
//     shows the base at one moment.
//   - All SQL is prepared once per WritableBase, with bound parameters, and reused.
//   - Beside `files` the maintenance program keeps tables of its own (file_origins.h):
//     every WriteTransaction makes them when they are missing, and mends them.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "maintenance/common/file_row.h"
#include "maintenance/common/result.h"
#include "maintenance/storage/file_origins.h"

struct sqlite3;
struct sqlite3_stmt;

/// Changes of `filebase set` and `filebase move`; an empty field stays as it is.
struct FileChanges {
  std::optional<std::string> description;
  std::optional<std::int64_t> downloads;
  std::optional<std::string> uploader;
  std::optional<std::int64_t> listable;
  std::optional<std::string> file_date;
  std::optional<std::int64_t> uploaded;
  std::optional<std::int64_t> area;
};

/// The KeptValue bits of the values that `changes` sets (its area aside).
unsigned kept_values(const FileChanges& changes);

/// The fields that an import renews on a file that is already in the area; the others
/// (id, downloads, listable) stay, and so does every field left empty here.
struct FileRenewal {
  std::string name;
  std::int64_t size = 0;
  std::string file_date;
  std::optional<std::string> uploader;
  std::optional<std::string> description;
  std::optional<std::int64_t> uploaded;
};

/// A file of an area as a look-up by name needs it.
struct NamedFile {
  std::int64_t id = 0;
  std::string name;
  std::int64_t size = 0;
  std::string file_date;
};

/// A file of an area as an import compares it with what it finds on disk.
struct StoredFile {
  std::int64_t id = 0;
  std::string name;
  std::int64_t size = 0;
  std::string file_date;
  std::string uploader;
  std::int64_t listable = 1;
  /// Its row of file_origins; none when no row belongs to it (kOriginMatchesFile).
  std::optional<FileOrigin> origin;
  /// The stored description, read only when no description has been seen from its
  /// source (no origin, or one without description_seen); else description_of() reads it.
  std::optional<std::string> description;
};

class WritableBase {
 public:
  enum class Access { read_only, read_write };

  /// Opens the base in `directory`; fails, creating nothing, when there is none.
  static Result<WritableBase> open(const std::string& directory, Access access, std::chrono::milliseconds wait);

  /// What `filebase init` found or did.
  enum class Creation { created, existed };
  /// Creates the directory if needed and an empty base in it; an existing base is left
  /// as it is. A file filebase.db that is no file base is a failure, and left alone.
  static Result<Creation> create(const std::string& directory, std::chrono::milliseconds wait);

  WritableBase(WritableBase&&) noexcept;
  WritableBase& operator=(WritableBase&&) noexcept;
  ~WritableBase();

  const std::string& database_path() const { return path_; }

  /// The files of an area, in id order.
  Result<std::vector<NamedFile>> names_in_area(std::int64_t area);
  /// The rows of one area, or of every area, in area and id order.
  Result<std::vector<FileRow>> rows(std::optional<std::int64_t> area);

  /// Hands `visit` each area that holds files, in order, one at a time; stops at the
  /// first failure that `visit` gives. The base may be read (not changed) meanwhile.
  Status each_area(const std::function<Status(std::int64_t area)>& visit);
  /// Hands `visit` each row of `area` in id order, one at a time, in a row that is
  /// reused; without `descriptions` the description stays empty (and is not read).
  Status each_row(std::int64_t area, bool descriptions, const std::function<Status(const FileRow&)>& visit);

  /// The files of an area in id order, each with its origin.
  Result<std::vector<StoredFile>> files_for_import(std::int64_t area);
  /// The stored description of one file.
  Result<std::string> description_of(std::int64_t id);
  /// The largest id of `files`; 0 when it has none.
  Result<std::int64_t> largest_id();

  /// Rows that insert adds with one statement; it is fastest with a multiple of them.
  static constexpr std::size_t kRowsPerInsert = 64;
  /// Adds the rows in their order; `id` is not used: the base gives each the next id.
  Status insert(std::span<const FileRow> rows);
  /// Adds the rows in their order, and for each its origin, `origins[i]` of `rows[i]`.
  /// Each row's `id` is the one it is expected to get, one after the largest so far
  /// (0: not known); a row that gets another has its id looked up by area and name.
  Status insert(std::span<const FileRow> rows, std::span<const FileOrigin> origins);
  Status renew(std::int64_t id, const FileRenewal& renewal);
  Status change(std::int64_t id, const FileChanges& changes);
  /// Removes the file and its origin.
  Status remove(std::int64_t id);

  /// Writes the origin of the file `id`, which has that area and name, in place of
  /// whatever row the id had.
  Status record_origin(std::int64_t id, std::int64_t area, const std::string& name, const FileOrigin& origin);
  /// Adds the KeptValue bits `kept` to the origin of the file `id` (area and name as
  /// there): the operator has set these values.
  Status keep_as_set(std::int64_t id, std::int64_t area, const std::string& name, unsigned kept);
  /// Removes the rows of file_origins that belong to no file (a scan of the table).
  Status forget_stale_origins();
  /// Removes the rows of file_origins beyond the largest id of `files`, whose ids
  /// SQLite gives to the next new files (a look-up of the rows there).
  Status forget_origins_beyond_files();

  /// The causes of the warnings of the last import of `run` into `area`; none in a
  /// base without the table.
  Result<std::vector<std::int64_t>> warning_causes(std::int64_t area, std::int64_t run);
  /// Replaces them by `causes`.
  Status replace_warning_causes(std::int64_t area, std::int64_t run, std::span<const std::int64_t> causes);

 private:
  friend class WriteTransaction;
  friend class ReadTransaction;
  struct Database;
  struct Statements;

  WritableBase(std::unique_ptr<Database> db, std::string path, std::chrono::milliseconds wait);
  Status execute(const char* sql);
  Failure failure(int code) const;
  /// Makes the own tables (file_origins.h) where they are missing, and mends them.
  Status ensure_own_tables();
  /// The id of the newest file of that area and name.
  Result<std::int64_t> id_of_newest(std::int64_t area, const std::string& name);

  std::unique_ptr<Database> db_;
  std::unique_ptr<Statements> statements_;
  std::string path_;
  std::chrono::milliseconds wait_{};
};

/// One change of the base: BEGIN IMMEDIATE at construction (waiting for other
/// writers), COMMIT by commit(), ROLLBACK when it ends without a commit.
class WriteTransaction {
 public:
  /// Also creates the index on (area, id) if it is missing; `filebase init`, whose
  /// schema makes it, begins without.
  static Result<std::unique_ptr<WriteTransaction>> begin(WritableBase& base, bool ensure_index = true);
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  ~WriteTransaction();
  Status commit();

 private:
  explicit WriteTransaction(WritableBase& base) : base_(base) {}
  WritableBase& base_;
  bool open_ = true;
};

/// Reading at one moment of the base: BEGIN at construction, the read lock taken with
/// the first read and held (writers wait) until the end.
class ReadTransaction {
 public:
  static Result<std::unique_ptr<ReadTransaction>> begin(WritableBase& base);
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;
  ~ReadTransaction();

 private:
  explicit ReadTransaction(WritableBase& base) : base_(base) {}
  WritableBase& base_;
};
