// The file-base library over SQLite.
//
// Each open base is one read-only connection with prepared listing statements, one of
// which every FSYSLISTFIRST resets and binds anew; the getters read the columns of the
// row on which that statement stands, so listing a file costs one step and no
// allocation. The statements differ only in the columns they give (see Listing).
// The library's only state is the table of open bases, keyed by handle. Handles count
// up and are never given out twice, so a handle that was closed (or dropped by
// FSYSDEINIT) stays invalid and every call on it is harmless. Calls on one handle come
// from one thread at a time; the handles of one FSYSOPENREADERS may each be used on a
// thread of its own at once, since the table is then only read: no handle is opened or
// closed meanwhile, and each connection is used by its own thread only.
//
// An open base reads one moment of the database: FSYSOPEN begins a read transaction
// and FSYSCLOSE ends it, so every listing on the handle sees the base as it was when
// it was opened, whatever other programs commit meanwhile. In a base with a rollback
// journal (the kind `filebase` makes) that transaction holds a shared lock from open
// to close, so a writer's commit waits for the close; in a WAL base writers go on and
// the handle keeps reading its own snapshot. Opening waits for writers that hold the
// database up to the library's wait (kDefaultWaitMs unless FSYSSETWAIT sets another)
// in all, however many statements of the opening find the base busy, and fails after
// that. FSYSOPENREADERS opens several such handles whose transactions all begin at one
// state of the base (see begin_reads_at_one_moment for why); the wait is one for all
// of them.
#include "filebase/fsys.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/byte_total.h"
#include "filebase/database_path.h"
#include "filebase/date_packing.h"
#include "filebase/own_tables.h"
#include "filebase/schema.h"
#include "filebase/sqlite_handles.h"
#include "filebase/wait_allowance.h"
#include "platform/path_resolver.h"

namespace {

// How long opening waits for writers, in all, unless FSYSSETWAIT says otherwise.
constexpr int kDefaultWaitMs = 5000;
// How often FSYSOPENREADERS tries to begin its readers between two commits of others.
constexpr int kMomentAttempts = 8;

// Cut-off 0 yields every file, whatever its `uploaded` holds. The (area, id) index
// gives both the area's rows and their order. Every row has the area asked for, so
// the area is not a column: FSYSGETFILEAREA answers with the listing's own. The
// description, the table's last column, comes first: SQLite then parses a row's
// header once, where columns in table order each make it parse a little further
// (a fifth of the work of SQLite's virtual machine per row, measured).
// The column after the list's own says whether the file is also newer than the
// handle's second cut-off (FSYSMARKNEWER), decided by the same comparison as the
// listing's own; the last two are read only for the web pages.
//
// SQLite computes every result column of every row it yields, read or not, so a
// listing asks only for the columns that its handle needs (the newer test and the web
// pages' two columns were a fifth of the instructions of SQLite's virtual machine per
// row, measured): the plain listing the list's own, the newer one the test too when a
// second cut-off is set, the whole one everything once the web pages' values have
// been asked of the handle. The first such question comes in the middle of a listing:
// the whole listing then starts at the row on which the listing stands, counted from
// its first (`OFFSET ?4`: the same rows in the same order, the same moment of the
// base), and carries on from there.
enum class Listing : int { plain, newer, whole, whole_from_row };
constexpr std::size_t kListingKinds = 4;

constexpr std::string_view kListColumns =
    "SELECT description, name, size, file_date, uploader, downloads, listable";
constexpr std::string_view kNewerColumnSql = ", ?3 = 0 OR uploaded > ?3";
constexpr std::string_view kWholeColumnsSql = ", uploaded, id";
constexpr std::string_view kListingRows = " FROM files WHERE area = ?1 AND (?2 = 0 OR uploaded > ?2) ORDER BY id";
constexpr std::string_view kFromRowSql = " LIMIT -1 OFFSET ?4";

std::string listing_sql(Listing kind) {
  std::string sql(kListColumns);
  if (kind != Listing::plain) sql += kNewerColumnSql;
  if (kind == Listing::whole || kind == Listing::whole_from_row) sql += kWholeColumnsSql;
  sql += kListingRows;
  if (kind == Listing::whole_from_row) sql += kFromRowSql;
  return sql;
}

// Columns of the listings, as far as each has them.
enum Column : int {
  kDescriptionColumn,
  kNameColumn,
  kSizeColumn,
  kFileDateColumn,
  kUploaderColumn,
  kDownloadsColumn,
  kListableColumn,
  kNewerColumn,
  kUploadedColumn,
  kIdColumn,
};

using Database = SqliteDatabase;
using Statement = SqliteStatement;

enum class Position {
  none,     // no listing yet, or it has passed its last file
  on_file,  // the listing statement stands on a row
  failed,   // the last step failed; FSYSLISTNEXT keeps reporting it
};

// Each open base has cache lines of its own: a reader's thread writes its base's
// position and values for every file, and a neighbour on the same line would make
// the other readers' threads wait for that line again and again.
struct alignas(64) OpenBase {
  Database database;   // declared before `listings`, so it is closed after them;
                       // closing it ends the read transaction
  std::array<Statement, kListingKinds> listings;  // by Listing; each prepared at its first use
  Listing kind = Listing::plain;  // of the listing under way
  Position position = Position::none;
  std::int32_t area = -1;  // of the listing, and so of the file on which it stands
  std::uint32_t cutoff = 0;        // of the listing
  std::uint32_t newer_cutoff = 0;  // FSYSMARKNEWER's, bound at every FSYSLISTFIRST
  std::uint32_t listing_newer_cutoff = 0;  // as bound for the listing under way
  std::int64_t row = -1;           // of the current file, counted from the listing's first
  bool whole = false;              // the web pages' values have been asked of the handle
  sqlite3_stmt* listing() const { return listings[static_cast<std::size_t>(kind)].get(); }
  // The size of the current file once read: the list writer asks for it three times
  // per file, and each column read is a round through SQLite's API.
  std::optional<std::int64_t> size;
  std::string uploader;  // FSYSGETUPLOADER's result when the caller gives no buffer
  // FSYSGETFILEDIRECTORY's lookup, prepared at its first call; a base without the
  // table `file_origins` has none.
  Statement directory_lookup;
  bool directory_lookup_tried = false;
  std::string directory;  // its last result
};

class Library {
 public:
  /// The base of `handle`, or null.
  OpenBase* find(FileBaseHandle handle) {
    for (const Entry& entry : entries_) {
      if (entry.handle == handle) return entry.base.get();
    }
    return nullptr;
  }

  FileBaseHandle add(std::unique_ptr<OpenBase> base) {
    if (++last_handle_ == 0) ++last_handle_;  // 0 is never a handle
    entries_.push_back({last_handle_, std::move(base)});
    return last_handle_;
  }

  bool remove(FileBaseHandle handle) {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [handle](const Entry& entry) { return entry.handle == handle; });
    if (it == entries_.end()) return false;
    entries_.erase(it);
    return true;
  }

  void clear() {
    entries_.clear();
    wait_ms = kDefaultWaitMs;
  }

  /// How long an opening waits for writers, in all (FSYSSETWAIT).
  int wait_ms = kDefaultWaitMs;

 private:
  // Each handle beside a pointer to its base, apart from the bases themselves: every
  // call looks its handle up here, on lines that only opening and closing write, so
  // readers on several threads find theirs without touching each other's bases.
  struct Entry {
    FileBaseHandle handle;
    std::unique_ptr<OpenBase> base;
  };
  std::vector<Entry> entries_;
  FileBaseHandle last_handle_ = 0;
};

// The table is initialised before the program runs (constinit) rather than on first
// use: a function-local one costs a check of its guard on every call, and a list
// makes about ten calls per file.
constinit Library the_library;

Library& library() { return the_library; }

/// The listing statement of `handle` when it stands on a file, else null.
sqlite3_stmt* current_row(FileBaseHandle handle) {
  const OpenBase* base = library().find(handle);
  return base != nullptr && base->position == Position::on_file ? base->listing() : nullptr;
}

std::int32_t clamp_to_int32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

/// The bytes of a column as stored, TEXT or BLOB, without any conversion. Through the
/// column's value, so that the statement's column is looked up once and not twice
/// (each sqlite3_column_ call is a round through SQLite's API; those rounds were a
/// seventh of the instructions of a listing, measured). The connection is used by one
/// thread only, which is what the value, unprotected by the connection's mutex, asks.
std::string_view column_bytes(sqlite3_stmt* row, int column) {
  sqlite3_value* value = sqlite3_column_value(row, column);
  const void* data = sqlite3_value_blob(value);  // before _bytes, as SQLite requires
  const int size = sqlite3_value_bytes(value);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

/// Copies the text of `column` into `buffer` of `buffer_size` bytes, cut so that it fits
/// with its terminating zero and ended at a NUL byte. No row: an empty text. Returns the
/// length copied (0 without a buffer).
int copy_text(sqlite3_stmt* row, int column, char* buffer, int buffer_size) {
  if (buffer == nullptr) return 0;
  std::string_view text = row != nullptr ? column_bytes(row, column) : std::string_view{};
  text = text.substr(0, static_cast<std::size_t>(buffer_size - 1));
  text = text.substr(0, text.find('\0'));
  // memmove rather than memcpy: knowing the three buffer sizes, GCC expands a memcpy
  // into `rep movsq`, whose start-up costs more than copying a short text.
  if (!text.empty()) std::memmove(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return static_cast<int>(text.size());
}

/// The text of `column` of the current file of `handle`, uncut up to its first NUL
/// byte, as `*text` (a view of the row); its length as the result. No row: empty.
int whole_text(FileBaseHandle handle, int column, const char** text) {
  if (text == nullptr) return 0;
  sqlite3_stmt* row = current_row(handle);
  std::string_view bytes = row != nullptr ? column_bytes(row, column) : std::string_view{};
  bytes = bytes.substr(0, bytes.find('\0'));
  *text = bytes.data();
  return static_cast<int>(bytes.size());
}

/// Steps the listing of `base` and records where it stands.
int step(OpenBase& base) {
  sqlite3_stmt* listing = base.listing();
  const int result = sqlite3_step(listing);
  base.size.reset();
  if (result == SQLITE_ROW) {
    base.position = Position::on_file;
    ++base.row;
    return 0;
  }
  sqlite3_reset(listing);
  if (result == SQLITE_DONE) {
    base.position = Position::none;
    return kFsysNoMoreFiles;
  }
  base.position = Position::failed;
  return kFsysReadError;
}

/// The statement of listing `kind` of `base` in `statement`, prepared now unless it was
/// before; the error when it cannot be.
int prepare_listing(OpenBase& base, Listing kind, sqlite3_stmt*& statement) {
  Statement& slot = base.listings[static_cast<std::size_t>(kind)];
  if (!slot) {
    sqlite3_stmt* prepared = nullptr;
    const std::string sql = listing_sql(kind);
    const int result = sqlite3_prepare_v3(base.database.get(), sql.c_str(), static_cast<int>(sql.size()),
                                          SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    slot.reset(prepared);
    if (result != SQLITE_OK) return result;
    if (prepared == nullptr) return SQLITE_ERROR;
  }
  statement = slot.get();
  return SQLITE_OK;
}

/// Binds a listing's area and cut-offs (the second one where it has the newer column).
bool bind_listing(sqlite3_stmt* listing, Listing kind, std::int32_t area, std::uint32_t cutoff,
                  std::uint32_t newer_cutoff) {
  return sqlite3_bind_int64(listing, 1, area) == SQLITE_OK &&
         sqlite3_bind_int64(listing, 2, static_cast<std::int64_t>(cutoff)) == SQLITE_OK &&
         (kind == Listing::plain ||
          sqlite3_bind_int64(listing, 3, static_cast<std::int64_t>(newer_cutoff)) == SQLITE_OK);
}

/// Makes the listing of `base` one that gives the web pages' values, standing on the
/// same file, and has every later listing give them. False when the handle stands on
/// no file, or when the base cannot be read (the listing has then failed).
bool give_whole_values(OpenBase& base) {
  base.whole = true;
  if (base.position != Position::on_file) return false;
  if (base.kind == Listing::whole || base.kind == Listing::whole_from_row) return true;
  // The listing left behind keeps its row, so that the views of it that the caller
  // holds stay valid until the handle moves; the next FSYSLISTFIRST resets it.
  sqlite3_stmt* listing = nullptr;
  if (prepare_listing(base, Listing::whole_from_row, listing) == SQLITE_OK) {
    sqlite3_reset(listing);
    if (bind_listing(listing, Listing::whole_from_row, base.area, base.cutoff, base.listing_newer_cutoff) &&
        sqlite3_bind_int64(listing, 4, base.row) == SQLITE_OK && sqlite3_step(listing) == SQLITE_ROW) {
      base.kind = Listing::whole_from_row;
      return true;
    }
    sqlite3_reset(listing);
  }
  base.position = Position::failed;
  return false;
}

/// PRAGMA data_version on `database`: a number that changes whenever another
/// connection has committed a change since this one last read. Outside a transaction
/// the read is one of its own; inside one it is the number as the transaction began.
int read_data_version(sqlite3* database, std::int64_t& version) {
  sqlite3_stmt* statement = nullptr;
  int result = sqlite3_prepare_v2(database, "PRAGMA data_version", -1, &statement, nullptr);
  const Statement owned(statement);
  if (result != SQLITE_OK) return result;
  result = sqlite3_step(statement);
  if (result != SQLITE_ROW) return result;
  version = sqlite3_column_int64(statement, 0);
  return SQLITE_OK;
}

/// Begins the read transaction that the base keeps until it is closed. BEGIN alone
/// takes no lock: the first read does, here a read of the database header, so the
/// moment is fixed now and not at the first listing. `version`: the data version as
/// the transaction began.
int begin_read(OpenBase& base, std::int64_t& version) {
  sqlite3* database = base.database.get();
  int result = sqlite3_exec(database, "BEGIN", nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) return result;
  result = read_data_version(database, version);
  if (result != SQLITE_OK) sqlite3_exec(database, "ROLLBACK", nullptr, nullptr, nullptr);
  return result;
}

int begin_read(OpenBase& base) {
  std::int64_t version = 0;
  return begin_read(base, version);
}

void end_read(OpenBase& base) { sqlite3_exec(base.database.get(), "ROLLBACK", nullptr, nullptr, nullptr); }

/// A connection to the base in `directory` with its listing prepared, or the error; it
/// waits for writers out of `allowance`.
int connect(const char* directory, WaitAllowance& allowance, std::unique_ptr<OpenBase>& base) {
  const std::string host_path = database_host_path(directory);
  // SQLite would open a FIFO and wait in open() for a writer that never comes; what is
  // not a regular file is no base.
  struct stat info {};
  if (stat(host_path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return SQLITE_CANTOPEN;

  base = std::make_unique<OpenBase>();
  sqlite3* database = nullptr;
  int result = sqlite3_open_v2(host_path.c_str(), &database, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  base->database.reset(database);  // closed on every path, also when the open failed
  if (result != SQLITE_OK) return result;
  allowance.serve(database);

  // Preparing reads the schema, so a file that is not a database, or a database
  // without the `files` table and its columns, fails here rather than while listing.
  // It is the first statement that reads the file, and so the one that waits for a
  // writer that holds it.
  // The plain listing names every column that the others do.
  sqlite3_stmt* listing = nullptr;
  result = prepare_listing(*base, Listing::plain, listing);
  if (result != SQLITE_OK) return result;

  // A listing reads each page of an area once, mostly one after the other, so a
  // small page cache serves it as well as a large one, and several handles of one
  // list stay small together. With the schema read, this reads nothing.
  return sqlite3_exec(database, "PRAGMA cache_size = -1024", nullptr, nullptr, nullptr);
}

enum class Begun { all, again, failed };

/// Begins the read transactions of `bases` (at least two) at one moment of the base.
/// `again` when a writer came between them, `failed` (with `error`) when the base
/// cannot be read; none is left begun then.
///
/// Why they then read the same moment: the last connection reads the data version
/// before the first transaction begins and again as its own, the last, begins. The
/// number changes whenever another connection commits, and these connections only
/// read, so two equal numbers mean that no commit fell between: every transaction
/// began on the same state of the base. This holds with a rollback journal and in WAL
/// mode alike. With a rollback journal a writer about to commit takes a pending lock,
/// which refuses new readers while it waits for the present ones to finish; a later
/// connection must therefore not wait for it, since the writer waits for the first
/// connection, which waits for the later one. A later connection that finds the base
/// busy gives up at once, and all begin again. The others wait out of `allowance`.
Begun begin_reads_at_one_moment(const std::vector<std::unique_ptr<OpenBase>>& bases, WaitAllowance& allowance,
                                int& error) {
  sqlite3* const probe = bases.back()->database.get();
  std::int64_t before = 0;
  error = read_data_version(probe, before);  // waits for a writer, as opening does
  if (error != SQLITE_OK) return Begun::failed;
  error = begin_read(*bases.front());
  if (error != SQLITE_OK) return Begun::failed;
  std::size_t begun = 1;
  std::int64_t after = before;
  bool busy = false;
  for (; begun < bases.size(); ++begun) {
    sqlite3* const database = bases[begun]->database.get();
    WaitAllowance::refuse(database);
    const int result = begin_read(*bases[begun], after);
    allowance.serve(database);
    if (result != SQLITE_OK) {
      busy = (result & 0xFF) == SQLITE_BUSY;
      if (!busy) error = result;
      break;
    }
  }
  if (begun == bases.size() && after == before) return Begun::all;
  for (std::size_t i = 0; i < begun; ++i) end_read(*bases[i]);
  return begun < bases.size() && !busy ? Begun::failed : Begun::again;
}

}  // namespace

int FSYSINIT() {
  // Without the memory statistics, which take a lock shared by all connections on
  // every allocation, handles read on several threads do not wait for each other.
  // Refused (and harmless) once SQLite has been initialised.
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return sqlite3_initialize() == SQLITE_OK ? 0 : 1;
}

int FSYSDEINIT() {
  library().clear();
  return 0;
}

int FSYSSETWAIT(int milliseconds) {
  if (milliseconds < 0) return 1;
  library().wait_ms = milliseconds;
  return 0;
}

int FSYSOPEN(const char* directory, FileBaseHandle* handle, int /*mode*/) {
  if (handle == nullptr) return SQLITE_MISUSE;
  *handle = 0;
  if (directory == nullptr) return SQLITE_MISUSE;
  WaitAllowance allowance{std::chrono::milliseconds(library().wait_ms)};  // outlives the base's use of it
  std::unique_ptr<OpenBase> base;
  int result = connect(directory, allowance, base);
  if (result != SQLITE_OK) return result;
  result = begin_read(*base);
  if (result != SQLITE_OK) return result;
  allowance.hand_over(base->database.get());
  *handle = library().add(std::move(base));
  return 0;
}

int FSYSOPENREADERS(const char* directory, FileBaseHandle* handles, int count, int* opened) {
  if (opened != nullptr) *opened = 0;
  if (handles == nullptr || opened == nullptr || count < 1) return SQLITE_MISUSE;
  for (int i = 0; i < count; ++i) handles[i] = 0;
  if (directory == nullptr) return SQLITE_MISUSE;
  WaitAllowance allowance{std::chrono::milliseconds(library().wait_ms)};  // one for all, outliving the bases' use
  std::vector<std::unique_ptr<OpenBase>> bases(1);
  int result = connect(directory, allowance, bases.front());
  if (result != SQLITE_OK) return result;
  for (int i = 1; i < count; ++i) {  // a connection that cannot be had leaves fewer readers
    std::unique_ptr<OpenBase> more;
    if (connect(directory, allowance, more) != SQLITE_OK) break;
    bases.push_back(std::move(more));
  }
  Begun begun = Begun::again;
  for (int attempt = 0; attempt < kMomentAttempts && bases.size() > 1 && begun == Begun::again; ++attempt) {
    begun = begin_reads_at_one_moment(bases, allowance, result);
    if (begun == Begun::failed) return result;
  }
  if (begun != Begun::all) {  // writers kept committing: one reader, which is one moment by itself
    bases.resize(1);
    result = begin_read(*bases.front());
    if (result != SQLITE_OK) return result;
  }
  // Each handle goes to a thread of its own: none may share the allowance from now on.
  for (auto& base : bases) {
    allowance.hand_over(base->database.get());
    handles[(*opened)++] = library().add(std::move(base));
  }
  return 0;
}

int FSYSCLOSE(FileBaseHandle handle) { return library().remove(handle) ? 0 : 1; }

int FSYSLISTFIRST(FileBaseHandle handle, std::int32_t area, std::int32_t /*what*/, std::uint32_t cutoff,
                  const char* /*order*/) {
  OpenBase* base = library().find(handle);
  if (base == nullptr) return kFsysReadError;
  for (const Statement& listing : base->listings) {
    if (listing) sqlite3_reset(listing.get());
  }
  base->position = Position::none;
  base->area = area;
  base->cutoff = cutoff;
  base->listing_newer_cutoff = base->newer_cutoff;
  base->row = -1;
  base->kind = base->whole ? Listing::whole : base->newer_cutoff != 0 ? Listing::newer : Listing::plain;
  sqlite3_stmt* listing = nullptr;
  if (prepare_listing(*base, base->kind, listing) != SQLITE_OK ||
      !bind_listing(listing, base->kind, area, cutoff, base->newer_cutoff)) {
    base->position = Position::failed;
    return kFsysReadError;
  }
  return step(*base);
}

int FSYSLISTNEXT(FileBaseHandle handle) {
  OpenBase* base = library().find(handle);
  if (base == nullptr) return kFsysReadError;
  switch (base->position) {
    case Position::on_file:
      return step(*base);
    case Position::failed:
      return kFsysReadError;
    case Position::none:
      break;
  }
  // Not stepped again: SQLite would start a finished statement over from its first row.
  return kFsysNoMoreFiles;
}

std::int32_t FSYSGETFILEAREA(FileBaseHandle handle) {
  const OpenBase* base = library().find(handle);
  return base != nullptr && base->position == Position::on_file ? base->area : -1;
}

int FSYSMARKNEWER(FileBaseHandle handle, std::uint32_t cutoff) {
  OpenBase* base = library().find(handle);
  if (base == nullptr) return 1;
  base->newer_cutoff = cutoff;
  return 0;
}

std::int32_t FSYSISNEWER(FileBaseHandle handle) {
  const OpenBase* base = library().find(handle);
  if (base == nullptr || base->position != Position::on_file) return 0;
  // The plain listing has no second cut-off, and so every file is newer.
  if (base->kind == Listing::plain) return 1;
  return sqlite3_column_int64(base->listing(), kNewerColumn) != 0 ? 1 : 0;
}

std::int32_t FSYSGETLISTABLE(FileBaseHandle handle) {
  sqlite3_stmt* row = current_row(handle);
  return row != nullptr ? clamp_to_int32(sqlite3_column_int64(row, kListableColumn)) : 0;
}

std::int64_t FSYSGETFILESIZE(FileBaseHandle handle) {
  OpenBase* base = library().find(handle);
  if (base == nullptr || base->position != Position::on_file) return 0;
  if (!base->size) base->size = size_or_zero(sqlite3_column_int64(base->listing(), kSizeColumn));
  return *base->size;
}

int FSYSGETFILENAME(FileBaseHandle handle, char* buffer) {
  return copy_text(current_row(handle), kNameColumn, buffer, kFileNameBufferSize);
}

int FSYSGETWHOLEFILENAME(FileBaseHandle handle, const char** text) { return whole_text(handle, kNameColumn, text); }

int FSYSGETFILEDATE(FileBaseHandle handle, std::uint32_t* date) {
  if (date == nullptr) return 0;
  sqlite3_stmt* row = current_row(handle);
  *date = row != nullptr ? pack_file_date(column_bytes(row, kFileDateColumn)) : 0;
  return 0;
}

int FSYSGETFILEDESCRIPTION(FileBaseHandle handle, char* buffer) {
  return copy_text(current_row(handle), kDescriptionColumn, buffer, kDescriptionBufferSize);
}

int FSYSGETWHOLEFILEDESCRIPTION(FileBaseHandle handle, const char** text) {
  return whole_text(handle, kDescriptionColumn, text);
}

const char* FSYSGETUPLOADER(FileBaseHandle handle, char* buffer) {
  if (buffer != nullptr) {
    copy_text(current_row(handle), kUploaderColumn, buffer, kUploaderBufferSize);
    return buffer;
  }
  OpenBase* base = library().find(handle);
  if (base == nullptr) return "";
  base->uploader.resize(kUploaderBufferSize);
  base->uploader.resize(
      static_cast<std::size_t>(copy_text(current_row(handle), kUploaderColumn, base->uploader.data(), kUploaderBufferSize)));
  return base->uploader.c_str();
}

std::int32_t FSYSGETTIMESDL(FileBaseHandle handle) { return clamp_to_int32(FSYSGETWHOLETIMESDL(handle)); }

std::int64_t FSYSGETWHOLETIMESDL(FileBaseHandle handle) {
  sqlite3_stmt* row = current_row(handle);
  return row != nullptr ? sqlite3_column_int64(row, kDownloadsColumn) : 0;
}

std::int64_t FSYSGETUPLOADED(FileBaseHandle handle) {
  OpenBase* base = library().find(handle);
  if (base == nullptr || !give_whole_values(*base)) return 0;
  return sqlite3_column_int64(base->listing(), kUploadedColumn);
}

int FSYSGETFILEDIRECTORY(FileBaseHandle handle, const char** text) {
  if (text == nullptr) return 0;
  OpenBase* base = library().find(handle);
  *text = "";
  if (base == nullptr || !give_whole_values(*base)) return 0;
  if (!base->directory_lookup_tried) {
    base->directory_lookup_tried = true;
    sqlite3_stmt* lookup = nullptr;
    // Fails on a base without the table; the statement then stays empty.
    if (sqlite3_prepare_v3(base->database.get(), kOriginDirectorySql, -1, SQLITE_PREPARE_PERSISTENT, &lookup, nullptr) ==
        SQLITE_OK) {
      base->directory_lookup.reset(lookup);
    } else {
      sqlite3_finalize(lookup);
    }
  }
  sqlite3_stmt* lookup = base->directory_lookup.get();
  base->directory.clear();
  if (lookup != nullptr) {
    sqlite3_reset(lookup);
    if (sqlite3_bind_int64(lookup, 1, sqlite3_column_int64(base->listing(), kIdColumn)) == SQLITE_OK &&
        sqlite3_step(lookup) == SQLITE_ROW) {
      const std::string_view bytes = column_bytes(lookup, 0);
      base->directory.assign(bytes.substr(0, bytes.find('\0')));
    }
    sqlite3_reset(lookup);
  }
  *text = base->directory.c_str();
  return static_cast<int>(base->directory.size());
}
