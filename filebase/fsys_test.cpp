// The library against real database files that each test builds in a directory of its
// own, with the schema that other programs of the board use.
#include "filebase/fsys.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "filebase/date_packing.h"
#include "filebase/file_base_access.h"
#include "filebase/own_tables.h"
#include "filebase/schema.h"
#include "filebase/sqlite_handles.h"
#include "filebase/testing/counted_sleeps.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using test_files::TempDir;

using Database = SqliteDatabase;
using Statement = SqliteStatement;

void check(int result, sqlite3* db) {
  if (result != SQLITE_OK && result != SQLITE_DONE && result != SQLITE_ROW) {
    throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db));
  }
}

Database open_for_writing(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int result = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  check(result, db.get());
  sqlite3_busy_timeout(db.get(), 5000);
  return db;
}

void execute(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }

/// One row of `files`; texts are bytes, stored as TEXT or, with `blob_texts`, as BLOB.
struct FileRow {
  std::int64_t id = 0;
  std::int64_t area = 1;
  std::string name = "FILE.ZIP";
  std::int64_t size = 0;
  std::string file_date = "1995-07-03";
  std::int64_t uploaded = 1;
  std::string uploader{};
  std::int64_t downloads = 0;
  std::int64_t listable = 1;
  std::string description{};
  bool blob_texts = false;
};

void insert_rows(sqlite3* db, const std::vector<FileRow>& rows) {
  sqlite3_stmt* raw = nullptr;
  check(sqlite3_prepare_v2(db,
                           "INSERT INTO files (id, area, name, size, file_date, uploaded, uploader, "
                           "downloads, listable, description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)",
                           -1, &raw, nullptr),
        db);
  Statement insert(raw);
  for (const FileRow& row : rows) {
    auto bind_bytes = [&](int index, const std::string& bytes) {
      const int size = static_cast<int>(bytes.size());
      check(row.blob_texts ? sqlite3_bind_blob(raw, index, bytes.data(), size, SQLITE_TRANSIENT)
                           : sqlite3_bind_text(raw, index, bytes.data(), size, SQLITE_TRANSIENT),
            db);
    };
    check(sqlite3_bind_int64(raw, 1, row.id), db);
    check(sqlite3_bind_int64(raw, 2, row.area), db);
    bind_bytes(3, row.name);
    check(sqlite3_bind_int64(raw, 4, row.size), db);
    bind_bytes(5, row.file_date);
    check(sqlite3_bind_int64(raw, 6, row.uploaded), db);
    bind_bytes(7, row.uploader);
    check(sqlite3_bind_int64(raw, 8, row.downloads), db);
    check(sqlite3_bind_int64(raw, 9, row.listable), db);
    bind_bytes(10, row.description);
    check(sqlite3_step(raw), db);
    check(sqlite3_reset(raw), db);
  }
}

/// Creates `database_name` in `directory` with the file-base schema and `rows`.
fs::path create_base(const fs::path& directory, const std::vector<FileRow>& rows,
                     const std::string& database_name = kFileBaseDatabaseName) {
  const fs::path file = directory / database_name;
  Database db = open_for_writing(file);
  execute(db.get(), kFileBaseSchema);
  execute(db.get(), "BEGIN");
  insert_rows(db.get(), rows);
  execute(db.get(), "COMMIT");
  return file;
}

/// The directory as the settings hold it: with a trailing backslash.
std::string base_directory(const fs::path& directory) { return directory.string() + "\\"; }

/// A base opened for one test, closed at its end.
class OpenBase {
 public:
  explicit OpenBase(const std::string& directory) { result_ = FSYSOPEN(directory.c_str(), &handle_, 0); }
  ~OpenBase() { FSYSCLOSE(handle_); }
  OpenBase(const OpenBase&) = delete;
  OpenBase& operator=(const OpenBase&) = delete;

  int result() const { return result_; }
  FileBaseHandle handle() const { return handle_; }

 private:
  FileBaseHandle handle_ = 0;
  int result_ = 0;
};

struct Listing {
  std::vector<std::string> names;
  int end = 0;  // the list call that ended the listing
};

/// The names that FSYSLISTFIRST/NEXT yield for `area`; each file must report `area`.
Listing list_area(FileBaseHandle handle, std::int32_t area, std::uint32_t cutoff = 0) {
  Listing listing;
  int result = FSYSLISTFIRST(handle, area, 12, cutoff, "A");
  while (result == 0) {
    EXPECT_EQ(FSYSGETFILEAREA(handle), area);
    char name[kFileNameBufferSize];
    FSYSGETFILENAME(handle, name);
    listing.names.emplace_back(name);
    result = FSYSLISTNEXT(handle);
  }
  listing.end = result;
  return listing;
}

using Names = std::vector<std::string>;

TEST(FsysListing, YieldsTheFilesOfOneAreaInIdOrder) {
  TempDir dir;
  // Inserted out of id order, with the areas interleaved.
  create_base(dir.path(), {
                              {.id = 7, .area = 2, .name = "B7"},
                              {.id = 3, .area = 1, .name = "A3"},
                              {.id = 12, .area = 1, .name = "A12"},
                              {.id = 1, .area = 2, .name = "B1"},
                              {.id = 5, .area = 1, .name = "A5"},
                              {.id = 9, .area = 2, .name = "B9"},
                              {.id = 2, .area = 30000, .name = "C2"},
                          });
  OpenBase base(base_directory(dir.path()));
  ASSERT_EQ(base.result(), 0);
  ASSERT_NE(base.handle(), 0u);

  for (int round = 0; round < 2; ++round) {  // the one statement serves every area, again and again
    const Listing a = list_area(base.handle(), 1);
    EXPECT_EQ(a.names, (Names{"A3", "A5", "A12"}));
    EXPECT_EQ(a.end, kFsysNoMoreFiles);
    EXPECT_EQ(list_area(base.handle(), 2).names, (Names{"B1", "B7", "B9"}));
    EXPECT_EQ(list_area(base.handle(), 30000).names, (Names{"C2"}));
  }

  // An area without files, and the calls after the end: the listing stays ended
  // rather than starting over.
  const Listing empty = list_area(base.handle(), 3);
  EXPECT_TRUE(empty.names.empty());
  EXPECT_EQ(empty.end, kFsysNoMoreFiles);
  EXPECT_EQ(FSYSGETFILEAREA(base.handle()), -1);
  ASSERT_EQ(list_area(base.handle(), 2).end, kFsysNoMoreFiles);
  EXPECT_EQ(FSYSLISTNEXT(base.handle()), kFsysNoMoreFiles);
  EXPECT_EQ(FSYSLISTNEXT(base.handle()), kFsysNoMoreFiles);
  EXPECT_EQ(FSYSGETFILEAREA(base.handle()), -1);

  // A new listing may begin in the middle of another.
  ASSERT_EQ(FSYSLISTFIRST(base.handle(), 2, 12, 0, "A"), 0);
  EXPECT_EQ(list_area(base.handle(), 1).names, (Names{"A3", "A5", "A12"}));
}

TEST(FsysListing, CutOffTakesFilesUploadedStrictlyLater) {
  TempDir dir;
  create_base(dir.path(), {
                              {.id = 1, .name = "NEGATIVE", .uploaded = -5},
                              {.id = 2, .name = "ZERO", .uploaded = 0},
                              {.id = 3, .name = "T100", .uploaded = 100},
                              {.id = 4, .name = "T101", .uploaded = 101},
                              {.id = 5, .name = "FFFFFFF0", .uploaded = 0xFFFFFFF0},
                              {.id = 6, .name = "FFFFFFF1", .uploaded = 0xFFFFFFF1},
                              {.id = 7, .name = "2^32", .uploaded = 0x100000000},
                              {.id = 8, .area = 2, .name = "OTHER", .uploaded = 200},
                          });
  OpenBase base(base_directory(dir.path()));
  ASSERT_EQ(base.result(), 0);

  const struct {
    std::uint32_t cutoff;
    Names expected;
  } cases[] = {
      {0, {"NEGATIVE", "ZERO", "T100", "T101", "FFFFFFF0", "FFFFFFF1", "2^32"}},  // every file
      {1, {"T100", "T101", "FFFFFFF0", "FFFFFFF1", "2^32"}},
      {99, {"T100", "T101", "FFFFFFF0", "FFFFFFF1", "2^32"}},
      {100, {"T101", "FFFFFFF0", "FFFFFFF1", "2^32"}},
      // The cut-off is unsigned: read as signed, these would take in every file.
      {0xFFFFFFF0, {"FFFFFFF1", "2^32"}},
      {0xFFFFFFFF, {"2^32"}},
  };
  for (const auto& c : cases) {
    const Listing listing = list_area(base.handle(), 1, c.cutoff);
    EXPECT_EQ(listing.names, c.expected) << "cut-off " << c.cutoff;
    EXPECT_EQ(listing.end, kFsysNoMoreFiles);
  }
}

// FSYSISNEWER tells of every file of a listing of all files what a listing with the
// marked cut-off would yield, also for values that are not whole numbers.
TEST(FsysListing, IsNewerAgreesWithTheCutOffOfAListing) {
  TempDir dir;
  const fs::path file = create_base(dir.path(), {
                                                    {.id = 1, .name = "NEGATIVE", .uploaded = -5},
                                                    {.id = 2, .name = "T100", .uploaded = 100},
                                                    {.id = 3, .name = "T101", .uploaded = 101},
                                                    {.id = 4, .name = "FFFFFFF1", .uploaded = 0xFFFFFFF1},
                                                    {.id = 5, .name = "2^32", .uploaded = 0x100000000},
                                                    {.id = 6, .name = "REAL"},
                                                    {.id = 7, .name = "TEXT"},
                                                    {.id = 8, .name = "BLOB"},
                                                });
  execute(open_for_writing(file).get(),
          "UPDATE files SET uploaded = 100.5 WHERE id = 6; UPDATE files SET uploaded = 'soon' WHERE id = 7;"
          "UPDATE files SET uploaded = x'00' WHERE id = 8;");
  OpenBase base(base_directory(dir.path()));
  ASSERT_EQ(base.result(), 0);
  for (const std::uint32_t cutoff : {0u, 1u, 100u, 101u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    ASSERT_EQ(FSYSMARKNEWER(base.handle(), cutoff), 0);
    Names newer;
    int result = FSYSLISTFIRST(base.handle(), 1, 12, 0, "A");
    while (result == 0) {
      char name[kFileNameBufferSize];
      FSYSGETFILENAME(base.handle(), name);
      if (FSYSISNEWER(base.handle()) == 1) newer.emplace_back(name);
      result = FSYSLISTNEXT(base.handle());
    }
    EXPECT_EQ(newer, list_area(base.handle(), 1, cutoff).names) << "cut-off " << cutoff;
    EXPECT_EQ(FSYSISNEWER(base.handle()), 0) << "no current file";
  }
}

TEST(FsysGetters, ReadTheFileOnWhichTheListingStands) {
  TempDir dir;
  create_base(dir.path(), {
                              {.id = 1,
                               .area = 4,
                               .name = "BIGISO.ZIP",
                               .size = 5'368'709'120,  // 5 GiB
                               .file_date = "1995-07-03",
                               .uploader = "Sysop",
                               .downloads = 42,
                               .listable = 1,
                               .description = "First line\nsecond line"},
                              {.id = 2,
                               .area = 4,
                               .name = "HIDDEN.TXT",
                               .size = 17,
                               .file_date = "1995-7-3",
                               .listable = 0},
                              {.id = 3, .area = 4, .name = "ODD.TXT", .size = 2'147'483'648, .listable = 2},
                              {.id = 4, .area = 4, .name = "MINUS.TXT", .size = -5},
                          });
  FsysFileBase base;
  ASSERT_EQ(base.open(base_directory(dir.path())), 0);
  ASSERT_EQ(base.list_first(4, 0), 0);
  EXPECT_EQ(base.file_area(), 4);
  EXPECT_EQ(base.listable(), 1);
  EXPECT_EQ(base.file_size(), 5'368'709'120);
  // The views of one file's texts stay valid together, until the next positioning.
  const std::string_view name = base.file_name();
  EXPECT_EQ(base.file_date(), pack_file_date("1995-07-03"));
  const std::string_view description = base.description();
  const std::string_view uploader = base.uploader();
  EXPECT_EQ(name, "BIGISO.ZIP");
  EXPECT_EQ(uploader, "Sysop");
  EXPECT_EQ(description, "First line\nsecond line");
  EXPECT_EQ(base.downloads(), 42);

  ASSERT_EQ(base.list_next(), 0);
  EXPECT_EQ(base.listable(), 0);
  EXPECT_EQ(base.file_size(), 17);
  EXPECT_EQ(base.file_name(), "HIDDEN.TXT");
  EXPECT_EQ(base.file_date(), 0u);  // not written as YYYY-MM-DD
  EXPECT_EQ(base.uploader(), "");
  EXPECT_EQ(base.description(), "");
  EXPECT_EQ(base.downloads(), 0);

  ASSERT_EQ(base.list_next(), 0);
  EXPECT_EQ(base.listable(), 2);  // only exactly 1 lists a file; the value is passed on
  EXPECT_EQ(base.file_size(), 2'147'483'648);
  ASSERT_EQ(base.list_next(), 0);
  EXPECT_EQ(base.file_size(), 0);  // a size below 0 is not a size
  EXPECT_EQ(base.list_next(), kFsysNoMoreFiles);
  EXPECT_EQ(base.file_area(), -1);

  // open() on an open object closes the first base and stands on the second.
  TempDir other;
  create_base(other.path(), {{.id = 1, .area = 4, .name = "SECOND.ZIP"}});
  ASSERT_EQ(base.open(base_directory(other.path())), 0);
  ASSERT_EQ(base.list_first(4, 0), 0);
  EXPECT_EQ(base.file_name(), "SECOND.ZIP");
}

/// A caller's buffer of `size` bytes with guard bytes behind it.
class GuardedBuffer {
 public:
  explicit GuardedBuffer(int size) : size_(static_cast<std::size_t>(size)), bytes_(size_ + kGuard, '\x55') {}
  char* data() { return bytes_.data(); }
  std::string text() const { return std::string(bytes_.data(), ::strnlen(bytes_.data(), size_)); }
  bool terminated() const { return ::strnlen(bytes_.data(), size_) < size_; }
  bool guard_intact() const { return bytes_.find_first_not_of('\x55', size_) == std::string::npos; }

 private:
  static constexpr std::size_t kGuard = 16;
  std::size_t size_;
  std::string bytes_;
};

TEST(FsysGetters, CutTextsToTheirBuffersAndAtANulByte) {
  enum class Field { name, uploader, description };
  const std::string high_bytes = "\x80\xC4\xC4\xE1\xF9\xFF.ZIP";
  const struct {
    Field field;
    std::string stored;
    bool blob;
    std::string expected;
  } cases[] = {
      {Field::name, std::string(35, 'N'), false, std::string(35, 'N')},
      {Field::name, std::string(36, 'N'), false, std::string(35, 'N')},
      {Field::name, std::string(300, 'N'), true, std::string(35, 'N')},
      {Field::name, "", false, ""},
      {Field::name, std::string("AB\0CD", 5), false, "AB"},
      {Field::name, std::string("AB\0CD", 5), true, "AB"},
      {Field::name, high_bytes, true, high_bytes},
      {Field::name, high_bytes, false, high_bytes},
      {Field::uploader, std::string(59, 'U'), false, std::string(59, 'U')},
      {Field::uploader, std::string(60, 'U'), false, std::string(59, 'U')},
      {Field::uploader, std::string(1000, 'U'), true, std::string(59, 'U')},
      {Field::uploader, std::string("Jo\0hn", 5), true, "Jo"},
      {Field::uploader, "J\x94rg M\x81ller", true, "J\x94rg M\x81ller"},
      {Field::description, std::string(4095, 'D'), false, std::string(4095, 'D')},
      {Field::description, std::string(4096, 'D'), false, std::string(4095, 'D')},
      {Field::description, std::string(10000, 'D'), true, std::string(10000, 'D').substr(0, 4095)},
      {Field::description, std::string(3000, 'D') + '\0' + std::string(3000, 'E'), true, std::string(3000, 'D')},
      {Field::description, std::string(65536, 'D'), false, std::string(4095, 'D')},
      {Field::description, "\xC4\xC4 line one\n\xB3 line two\n", true, "\xC4\xC4 line one\n\xB3 line two\n"},
  };

  std::vector<FileRow> rows;
  for (const auto& c : cases) {
    FileRow row{.id = static_cast<std::int64_t>(rows.size() + 1), .blob_texts = c.blob};  // the date too
    switch (c.field) {
      case Field::name: row.name = c.stored; break;
      case Field::uploader: row.uploader = c.stored; break;
      case Field::description: row.description = c.stored; break;
    }
    rows.push_back(row);
  }
  TempDir dir;
  create_base(dir.path(), rows);
  OpenBase base(base_directory(dir.path()));
  ASSERT_EQ(base.result(), 0);
  const FileBaseHandle h = base.handle();

  int result = FSYSLISTFIRST(h, 1, 12, 0, "A");
  for (std::size_t i = 0; i < std::size(cases); ++i, result = FSYSLISTNEXT(h)) {
    const auto& c = cases[i];
    ASSERT_EQ(result, 0) << "case " << i;
    GuardedBuffer name(kFileNameBufferSize);
    GuardedBuffer uploader(kUploaderBufferSize);
    GuardedBuffer description(kDescriptionBufferSize);
    const int name_length = FSYSGETFILENAME(h, name.data());
    const char* uploader_result = FSYSGETUPLOADER(h, uploader.data());
    const int description_length = FSYSGETFILEDESCRIPTION(h, description.data());
    for (const GuardedBuffer* buffer : {&name, &uploader, &description}) {
      EXPECT_TRUE(buffer->terminated()) << "case " << i;
      EXPECT_TRUE(buffer->guard_intact()) << "case " << i;
    }
    ASSERT_NE(uploader_result, nullptr);
    EXPECT_EQ(std::string(uploader_result), uploader.text()) << "case " << i;
    EXPECT_EQ(std::string(FSYSGETUPLOADER(h, nullptr)), uploader.text()) << "case " << i;

    const std::string& got = c.field == Field::name       ? name.text()
                             : c.field == Field::uploader ? uploader.text()
                                                          : description.text();
    EXPECT_EQ(got, c.expected) << "case " << i;
    // The two that return a length return the one they copied.
    EXPECT_EQ(static_cast<std::size_t>(name_length), name.text().size()) << "case " << i;
    EXPECT_EQ(static_cast<std::size_t>(description_length), description.text().size()) << "case " << i;
    // The whole name and description: the stored ones up to their first zero byte, uncut.
    for (const Field field : {Field::name, Field::description}) {
      const char* whole = nullptr;
      const int whole_length =
          field == Field::name ? FSYSGETWHOLEFILENAME(h, &whole) : FSYSGETWHOLEFILEDESCRIPTION(h, &whole);
      if (c.field == field) {
        ASSERT_TRUE(whole_length == 0 || whole != nullptr) << "case " << i;
        EXPECT_EQ(std::string(whole, static_cast<std::size_t>(whole_length)), c.stored.substr(0, c.stored.find('\0')))
            << "case " << i;
      }
    }
    std::uint32_t date = 0xFFFFFFFF;
    FSYSGETFILEDATE(h, &date);
    EXPECT_EQ(date, pack_file_date("1995-07-03")) << "case " << i;
  }
  EXPECT_EQ(result, kFsysNoMoreFiles);
}

/// Every getter gives its empty value, and the caller's buffers get empty texts.
void expect_no_current_file(FileBaseHandle handle, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(FSYSGETFILEAREA(handle), -1);
  EXPECT_EQ(FSYSGETLISTABLE(handle), 0);
  EXPECT_EQ(FSYSGETFILESIZE(handle), 0);
  EXPECT_EQ(FSYSGETTIMESDL(handle), 0);
  EXPECT_EQ(FSYSGETWHOLETIMESDL(handle), 0);
  EXPECT_EQ(FSYSGETUPLOADED(handle), 0);
  const char* directory = "stale";
  EXPECT_EQ(FSYSGETFILEDIRECTORY(handle, &directory), 0);
  EXPECT_STREQ(directory, "");
  const char* whole = "stale";
  EXPECT_EQ(FSYSGETWHOLEFILEDESCRIPTION(handle, &whole), 0);
  std::uint32_t date = 0xFFFFFFFF;
  EXPECT_EQ(FSYSGETFILEDATE(handle, &date), 0);
  EXPECT_EQ(date, 0u);
  char name[kFileNameBufferSize] = "stale";
  char uploader[kUploaderBufferSize] = "stale";
  std::string description(kDescriptionBufferSize, 'x');
  FSYSGETFILENAME(handle, name);
  FSYSGETFILEDESCRIPTION(handle, description.data());
  const char* uploader_result = FSYSGETUPLOADER(handle, uploader);
  EXPECT_STREQ(name, "");
  EXPECT_STREQ(description.c_str(), "");
  EXPECT_STREQ(uploader, "");
  ASSERT_NE(uploader_result, nullptr);
  EXPECT_STREQ(uploader_result, "");
  const char* without_buffer = FSYSGETUPLOADER(handle, nullptr);
  ASSERT_NE(without_buffer, nullptr);
  EXPECT_STREQ(without_buffer, "");
}

// FSYSGETTIMESDL gives the count in 32 bits, clamped; FSYSGETWHOLETIMESDL as stored.
TEST(FsysGetters, DownloadCountsClampedAndWhole) {
  const struct {
    std::int64_t stored;
    std::int32_t clamped;
  } cases[] = {{5, 5},
               {-3, -3},
               {2147483648LL, 2147483647},
               {9223372036854775807LL, 2147483647},
               {-9223372036854775807LL - 1, -2147483647 - 1}};
  std::vector<FileRow> rows;
  for (const auto& c : cases) {
    rows.push_back({.id = static_cast<std::int64_t>(rows.size() + 1), .area = 1, .name = "F", .downloads = c.stored});
  }
  TempDir dir;
  create_base(dir.path(), rows);
  OpenBase base(base_directory(dir.path()));
  ASSERT_EQ(base.result(), 0);
  int result = FSYSLISTFIRST(base.handle(), 1, 12, 0, "A");
  for (const auto& c : cases) {
    ASSERT_EQ(result, 0);
    EXPECT_EQ(FSYSGETTIMESDL(base.handle()), c.clamped) << c.stored;
    EXPECT_EQ(FSYSGETWHOLETIMESDL(base.handle()), c.stored);
    result = FSYSLISTNEXT(base.handle());
  }
}

// FSYSGETUPLOADED gives the column as stored; FSYSGETFILEDIRECTORY the maintenance
// program's directory of the file, empty where that table has no row for it, only a
// stale row (of another area or name: a file that had the id before), or the base has
// no such table (a base of an older program).
TEST(FsysGetters, UploadTimeAndDirectory) {
  const std::vector<FileRow> rows = {
      {.id = 4, .area = 1, .name = "TOP.ZIP", .uploaded = 1797990000},
      {.id = 7, .area = 1, .name = "DEEP.ZIP", .uploaded = -5},
      {.id = 9, .area = 1, .name = "NOROW.ZIP", .uploaded = 9223372036854775807LL},
      {.id = 12, .area = 1, .name = "NUL.ZIP", .uploaded = 0},
      {.id = 13, .area = 1, .name = "MOVED.ZIP", .uploaded = 1},
      {.id = 14, .area = 1, .name = "RENAMED.ZIP", .uploaded = 2},
      {.id = 15, .area = 1, .name = "CASE.ZIP", .uploaded = 3},
  };
  const std::vector<std::string> directories = {"", "dos/new games", "", "cut", "", "", ""};
  for (const bool with_origins : {false, true}) {
    SCOPED_TRACE(with_origins ? "with file_origins" : "without file_origins");
    TempDir dir;
    const fs::path file = create_base(dir.path(), rows);
    if (with_origins) {
      Database db = open_for_writing(file);
      const std::string sql =
          std::string(kOwnTablesSchema) +
          "INSERT INTO file_origins (file_id, area, name, directory) VALUES (4, 1, 'TOP.ZIP', ''),"
          " (7, 1, 'DEEP.ZIP', 'dos/new games'), (12, 1, 'NUL.ZIP', CAST(X'637574006D6F7265' AS TEXT)),"
          " (99, 1, 'NOFILE.ZIP', 'not a file'), (13, 2, 'MOVED.ZIP', 'stale/area'),"
          " (14, 1, 'OLDNAME.ZIP', 'stale/name'), (15, 1, 'case.zip', 'stale/case');";
      execute(db.get(), sql.c_str());
    }
    OpenBase base(base_directory(dir.path()));
    ASSERT_EQ(base.result(), 0);
    int result = FSYSLISTFIRST(base.handle(), 1, 12, 0, "A");
    for (std::size_t i = 0; i < rows.size(); ++i, result = FSYSLISTNEXT(base.handle())) {
      ASSERT_EQ(result, 0);
      EXPECT_EQ(FSYSGETUPLOADED(base.handle()), rows[i].uploaded) << rows[i].name;
      const char* text = nullptr;
      const int length = FSYSGETFILEDIRECTORY(base.handle(), &text);
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(std::string(text, static_cast<std::size_t>(length)), with_origins ? directories[i] : "")
          << rows[i].name;
    }
    EXPECT_EQ(result, kFsysNoMoreFiles);
    const char* text = "stale";
    EXPECT_EQ(FSYSGETFILEDIRECTORY(base.handle(), &text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(FSYSGETUPLOADED(base.handle()), 0);
  }
}

// The web pages' values are first asked of a handle in the middle of a listing: the
// listing goes on from the same file with the same files, cut-offs and newer marks,
// the views of the file taken before stay as they were, and later listings give the
// values from their first file on.
TEST(FsysGetters, UploadTimeFirstAskedInTheMiddleOfAListing) {
  const std::vector<FileRow> rows = {
      {.id = 3, .area = 1, .name = "A.ZIP", .uploaded = 50, .description = "first"},
      {.id = 5, .area = 2, .name = "OTHER.ZIP", .uploaded = 300},
      {.id = 8, .area = 1, .name = "B.ZIP", .uploaded = 150, .description = "second"},
      {.id = 9, .area = 1, .name = "C.ZIP", .uploaded = 250, .description = "third"},
      {.id = 20, .area = 1, .name = "D.ZIP", .uploaded = 350, .description = "fourth"},
      {.id = 21, .area = 2, .name = "LAST.ZIP", .uploaded = 400},
  };
  TempDir dir;
  create_base(dir.path(), rows);
  struct Case {
    std::uint32_t cutoff;        // of the listing
    std::uint32_t newer_cutoff;  // marked, 0: none
    std::size_t first_asked;     // the file of area 1 at which the upload time is first asked
    std::vector<std::string> names;
    std::vector<std::int64_t> uploaded;
    std::vector<int> newer;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}, {50, 150, 250, 350}, {1, 1, 1, 1}},
      {0, 0, 2, {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}, {50, 150, 250, 350}, {1, 1, 1, 1}},
      {0, 200, 1, {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}, {50, 150, 250, 350}, {0, 0, 1, 1}},
      {0, 200, 3, {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}, {50, 150, 250, 350}, {0, 0, 1, 1}},
      {100, 300, 1, {"B.ZIP", "C.ZIP", "D.ZIP"}, {150, 250, 350}, {0, 0, 1}},
      {100, 0, 2, {"B.ZIP", "C.ZIP", "D.ZIP"}, {150, 250, 350}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("cut-off " + std::to_string(c.cutoff) + ", newer " + std::to_string(c.newer_cutoff) +
                 ", first asked at " + std::to_string(c.first_asked));
    OpenBase base(base_directory(dir.path()));
    ASSERT_EQ(base.result(), 0);
    const FileBaseHandle h = base.handle();
    ASSERT_EQ(FSYSMARKNEWER(h, c.newer_cutoff), 0);
    std::vector<std::string> names;
    int result = FSYSLISTFIRST(h, 1, 12, c.cutoff, "A");
    for (std::size_t i = 0; result == 0; ++i, result = FSYSLISTNEXT(h)) {
      char name[kFileNameBufferSize];
      FSYSGETFILENAME(h, name);
      names.emplace_back(name);
      ASSERT_LT(i, c.uploaded.size());
      EXPECT_EQ(FSYSISNEWER(h), c.newer[i]) << name;
      const char* whole = nullptr;
      const int length = FSYSGETWHOLEFILEDESCRIPTION(h, &whole);
      const std::string before(whole, static_cast<std::size_t>(length));
      if (i >= c.first_asked) {
        EXPECT_EQ(FSYSGETUPLOADED(h), c.uploaded[i]) << name;
        EXPECT_EQ(std::string(whole, static_cast<std::size_t>(length)), before) << "the view taken before";
        EXPECT_EQ(FSYSISNEWER(h), c.newer[i]) << name;
        EXPECT_EQ(FSYSGETFILEAREA(h), 1);
      }
    }
    EXPECT_EQ(result, kFsysNoMoreFiles);
    EXPECT_EQ(names, c.names);
    // The next listing gives the values from its first file on.
    ASSERT_EQ(FSYSLISTFIRST(h, 2, 12, 0, "A"), 0);
    EXPECT_EQ(FSYSGETUPLOADED(h), 300);
    EXPECT_EQ(FSYSISNEWER(h), c.newer_cutoff < 300 ? 1 : 0);
    ASSERT_EQ(FSYSLISTNEXT(h), 0);
    EXPECT_EQ(FSYSGETUPLOADED(h), 400);
    EXPECT_EQ(FSYSLISTNEXT(h), kFsysNoMoreFiles);
  }
}

TEST(FsysGetters, AreHarmlessWithoutACurrentFile) {
  TempDir dir;
  create_base(dir.path(), {{.id = 1, .area = 1, .name = "ONE", .size = 9, .uploader = "U", .downloads = 3}});
  FileBaseHandle handle = 0;
  ASSERT_EQ(FSYSOPEN(base_directory(dir.path()).c_str(), &handle, 0), 0);

  expect_no_current_file(handle, "before any listing");
  EXPECT_EQ(FSYSLISTNEXT(handle), kFsysNoMoreFiles);
  ASSERT_NE(FSYSLISTFIRST(handle, 2, 12, 0, "A"), 0);
  expect_no_current_file(handle, "after an area without files");
  ASSERT_EQ(FSYSLISTFIRST(handle, 1, 12, 0, "A"), 0);
  ASSERT_EQ(FSYSLISTNEXT(handle), kFsysNoMoreFiles);
  expect_no_current_file(handle, "after the last file");
  expect_no_current_file(0, "handle 0");

  ASSERT_EQ(FSYSCLOSE(handle), 0);
  expect_no_current_file(handle, "closed handle");
  EXPECT_EQ(FSYSLISTFIRST(handle, 1, 12, 0, "A"), kFsysReadError);
  EXPECT_EQ(FSYSLISTNEXT(handle), kFsysReadError);
  EXPECT_NE(FSYSCLOSE(handle), 0);
  EXPECT_EQ(FSYSLISTFIRST(0, 1, 12, 0, "A"), kFsysReadError);
}

std::set<std::string> entries_below(const fs::path& root) {
  std::set<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) entries.insert(entry.path().string());
  return entries;
}

void write_file(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary);
  out << bytes;
}

TEST(FsysOpen, RefusesWhatIsNotAFileBase) {
  const struct {
    const char* what;
    void (*prepare)(const fs::path& base);
  } cases[] = {
      {"missing directory", [](const fs::path& base) { fs::remove(base); }},
      {"missing database", [](const fs::path&) {}},
      {"empty file", [](const fs::path& base) { write_file(base / "filebase.db", ""); }},
      {"garbage", [](const fs::path& base) { write_file(base / "filebase.db", std::string(8192, 'G')); }},
      {"text file",
       [](const fs::path& base) { write_file(base / "filebase.db", "ID   AREA   NAME\n1 1 FILE.ZIP\n"); }},
      {"database without files table",
       [](const fs::path& base) {
         execute(open_for_writing(base / "filebase.db").get(), "CREATE TABLE areas (number INTEGER, name TEXT)");
       }},
      {"foreign files table",
       [](const fs::path& base) {
         execute(open_for_writing(base / "filebase.db").get(), "CREATE TABLE files (path TEXT, bytes INTEGER)");
       }},
      {"database is a directory", [](const fs::path& base) { fs::create_directory(base / "filebase.db"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path base = dir / "FILES";
    fs::create_directory(base);
    c.prepare(base);
    const auto before = entries_below(dir.path());

    FileBaseHandle handle = 12345;
    EXPECT_NE(FSYSOPEN(base_directory(base).c_str(), &handle, 0), 0);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(FSYSLISTFIRST(handle, 1, 12, 0, "A"), kFsysReadError);
    EXPECT_EQ(entries_below(dir.path()), before);  // nothing created, not even the database

    FsysFileBase access;
    EXPECT_NE(access.open(base_directory(base)), 0);
    EXPECT_NE(access.list_first(1, 0), 0);
    EXPECT_EQ(access.file_area(), -1);
  }
}

TEST(FsysOpen, FindsTheBaseIgnoringCaseAndOnlyReadsIt) {
  TempDir dir;
  fs::create_directories(dir / "Bbs/Files");
  const fs::path file = create_base(dir / "Bbs/Files", {{.id = 1, .name = "FOUND.ZIP"}}, "FileBase.DB");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir / "Bbs/Files", fs::perms::owner_read | fs::perms::owner_exec);
  std::ifstream in(file, std::ios::binary);
  const std::string bytes_before{std::istreambuf_iterator<char>(in), {}};
  const auto entries_before = entries_below(dir.path());

  // As the settings hold it (upper case, backslashes), and without the final backslash.
  for (const std::string& directory : {dir.path() + "\\BBS\\FILES\\", dir.path() + "/bbs/files"}) {
    SCOPED_TRACE(directory);
    OpenBase base(directory);
    ASSERT_EQ(base.result(), 0);
    EXPECT_EQ(list_area(base.handle(), 1).names, Names{"FOUND.ZIP"});
  }
  std::ifstream again(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), bytes_before);
  EXPECT_EQ(entries_below(dir.path()), entries_before);  // no journal or other file left behind
  fs::permissions(dir / "Bbs/Files", fs::perms::owner_all);
}

TEST(FsysFileBaseOpen, ANulByteInTheDirectoryOpensNothing) {
  TempDir dir;
  create_base(dir.path(), {{.id = 1, .name = "WRONG.ZIP"}});
  FsysFileBase base;
  // Cut at the NUL, the name would be the directory that holds a base.
  EXPECT_NE(base.open(dir.path() + std::string("\0x", 2)), 0);
  EXPECT_EQ(base.open(dir.path()), 0);
}

TEST(FsysListing, ReportsACorruptBaseAsAReadError) {
  TempDir dir;
  std::vector<FileRow> rows;
  for (int i = 1; i <= 200; ++i) rows.push_back({.id = i, .description = std::string(500, 'd')});
  const fs::path file = create_base(dir.path(), rows);
  // Keep page 1 (header and schema) so that the base opens; spoil every page after it.
  {
    std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
    const auto size = fs::file_size(file);
    io.seekp(4096);
    io << std::string(size - 4096, '\xFF');
  }
  OpenBase base(base_directory(dir.path()));
  ASSERT_EQ(base.result(), 0);
  EXPECT_EQ(FSYSLISTFIRST(base.handle(), 1, 12, 0, "A"), kFsysReadError);
  expect_no_current_file(base.handle(), "after a read error");
  EXPECT_EQ(FSYSLISTNEXT(base.handle()), kFsysReadError);
}

TEST(FsysLifecycleDeathTest, DeinitIsHarmlessBeforeInit) {
  // A fresh process, so that nothing has been initialised or opened.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FSYSDEINIT();
        FSYSDEINIT();
        std::exit(FSYSINIT() == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(FsysLifecycle, DeinitClosesEveryBaseAndHandlesAreNotReused) {
  TempDir dir;
  create_base(dir.path(), {{.id = 1, .name = "ONE"}});
  ASSERT_EQ(FSYSINIT(), 0);
  FileBaseHandle first = 0;
  FileBaseHandle second = 0;
  ASSERT_EQ(FSYSOPEN(base_directory(dir.path()).c_str(), &first, 0), 0);
  ASSERT_EQ(FSYSOPEN(base_directory(dir.path()).c_str(), &second, 0), 0);
  EXPECT_NE(first, second);
  ASSERT_EQ(FSYSLISTFIRST(first, 1, 12, 0, "A"), 0);
  ASSERT_EQ(FSYSLISTFIRST(second, 1, 12, 0, "A"), 0);

  FSYSDEINIT();
  for (FileBaseHandle handle : {first, second}) {
    EXPECT_EQ(FSYSGETFILEAREA(handle), -1);
    EXPECT_EQ(FSYSLISTFIRST(handle, 1, 12, 0, "A"), kFsysReadError);
    EXPECT_NE(FSYSCLOSE(handle), 0);
  }
  FSYSDEINIT();

  ASSERT_EQ(FSYSINIT(), 0);
  FileBaseHandle third = 0;
  ASSERT_EQ(FSYSOPEN(base_directory(dir.path()).c_str(), &third, 0), 0);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
  EXPECT_EQ(list_area(third, 1).names, Names{"ONE"});
  FSYSDEINIT();
}

/// A writer in a child process that adds a file (WRITER.ZIP unless named) to area 1 in one
/// transaction: an exclusive one that holds the base from the start, or an immediate
/// one, which other readers may still read until it commits. The child is forked
/// before the test opens the base (a connection must not cross a fork) and waits for
/// hold().
class LockingWriter {
 public:
  enum class Release { by_itself, on_request, at_once };

  LockingWriter(const fs::path& database, Release release, std::string name = "WRITER.ZIP") : name_(std::move(name)) {
    if (pipe(to_child_) != 0 || pipe(to_parent_) != 0) throw std::runtime_error("pipe failed");
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
      close(to_child_[1]);
      close(to_parent_[0]);
      _exit(run_child(database, release));
    }
    close(to_child_[0]);
    close(to_parent_[1]);
  }
  ~LockingWriter() {
    close(to_child_[1]);  // an end of file lets a waiting child finish
    close(to_parent_[0]);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  LockingWriter(const LockingWriter&) = delete;
  LockingWriter& operator=(const LockingWriter&) = delete;

  /// Returns once the child has begun its transaction and inserted its row: an
  /// exclusive one (by_itself, on_request) holds the database from then on; at_once
  /// then commits, waiting for readers as long as they read.
  bool hold() {
    char c = 'G';
    return write(to_child_[1], &c, 1) == 1 && read(to_parent_[0], &c, 1) == 1 && c == 'L';
  }
  /// Lets a child of Release::on_request commit.
  void release() {
    char c = 'R';
    if (write(to_child_[1], &c, 1) != 1) ADD_FAILURE() << "writer gone";
  }
  /// The child's exit status: 0 when its transaction was committed.
  int finish() {
    int status = 0;
    const pid_t child = child_;
    child_ = -1;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

 private:
  int run_child(const fs::path& database, Release release) {
    char c = 0;
    if (read(to_child_[0], &c, 1) != 1) return 2;
    try {
      Database db = open_for_writing(database);
      execute(db.get(), release == Release::at_once ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE");
      const std::string insert = "INSERT INTO files (area, name, size, file_date, uploaded) VALUES (1, '" + name_ +
                                 "', 1, '2024-01-01', 1)";
      execute(db.get(), insert.c_str());
      c = 'L';
      if (write(to_parent_[1], &c, 1) != 1) return 3;
      if (release == Release::by_itself) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      } else if (release == Release::on_request && read(to_child_[0], &c, 1) != 1) {
        return 4;
      }
      execute(db.get(), "COMMIT");
    } catch (const std::exception&) {
      return 1;
    }
    return 0;
  }

  std::string name_;
  int to_child_[2] = {-1, -1};
  int to_parent_[2] = {-1, -1};
  pid_t child_ = -1;
};

TEST(FsysBusy, OpeningWaitsForAWriterThatHoldsTheBaseBriefly) {
  TempDir dir;
  const fs::path file = create_base(dir.path(), {{.id = 1, .name = "EXISTING.ZIP"}});
  LockingWriter writer(file, LockingWriter::Release::by_itself);
  ASSERT_TRUE(writer.hold());
  OpenBase base(base_directory(dir.path()));
  ASSERT_EQ(base.result(), 0);
  EXPECT_EQ(list_area(base.handle(), 1).names, (Names{"EXISTING.ZIP", "WRITER.ZIP"}));
  EXPECT_EQ(writer.finish(), 0);
}

// An open base reads the moment at which it was opened: a writer that commits
// meanwhile waits until the base is closed, and every listing until then, also of an
// area read again, leaves its change out.
TEST(FsysBusy, AnOpenBaseKeepsItsMomentAndTheWriterWaitsForItsClose) {
  TempDir dir;
  const fs::path file = create_base(dir.path(), {{.id = 1, .name = "EXISTING.ZIP"}});
  LockingWriter writer(file, LockingWriter::Release::at_once);
  FileBaseHandle handle = 0;
  ASSERT_EQ(FSYSOPEN(base_directory(dir.path()).c_str(), &handle, 0), 0);
  ASSERT_TRUE(writer.hold());
  for (int pass = 0; pass < 2; ++pass) {
    const Listing listing = list_area(handle, 1);
    EXPECT_EQ(listing.names, Names{"EXISTING.ZIP"}) << pass;
    EXPECT_EQ(listing.end, kFsysNoMoreFiles);
  }
  ASSERT_EQ(FSYSCLOSE(handle), 0);
  EXPECT_EQ(writer.finish(), 0) << "the writer commits once the base is closed";
  OpenBase again(base_directory(dir.path()));
  EXPECT_EQ(list_area(again.handle(), 1).names, (Names{"EXISTING.ZIP", "WRITER.ZIP"}));
}

/// Opens the base in `directory` with FSYSOPEN (`readers` 0) or FSYSOPENREADERS, as a
/// list run does, and closes what opened; the result of the opening.
int open_and_close(const std::string& directory, int readers) {
  if (readers == 0) return OpenBase(directory).result();
  std::vector<FileBaseHandle> handles(static_cast<std::size_t>(readers));
  int opened = 0;
  const int result = FSYSOPENREADERS(directory.c_str(), handles.data(), readers, &opened);
  for (int i = 0; i < opened; ++i) FSYSCLOSE(handles[static_cast<std::size_t>(i)]);
  return result;
}

// A writer that holds the base beyond the wait: the opening waits for it once, for the
// library's wait, however many of its statements find the base busy, and fails. What
// the busy waits asked to sleep shows how long it waited (and costs no time here).
TEST(FsysBusy, OpeningWaitsOnceForAWriterThatHoldsOnBeyondTheWait) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    int readers;                 // 0: FSYSOPEN
    std::optional<int> set_wait;  // FSYSSETWAIT before opening
    milliseconds waited;
  };
  const Case cases[] = {
      {"FSYSOPEN", 0, std::nullopt, milliseconds(5000)},
      {"FSYSOPENREADERS of one", 1, std::nullopt, milliseconds(5000)},
      {"FSYSOPENREADERS of four", 4, std::nullopt, milliseconds(5000)},
      {"FSYSOPEN after FSYSSETWAIT 1500", 0, 1500, milliseconds(1500)},
      {"FSYSOPENREADERS after FSYSSETWAIT 0", 4, 0, milliseconds(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path file = create_base(dir.path(), {{.id = 1, .name = "EXISTING.ZIP"}});
    LockingWriter writer(file, LockingWriter::Release::on_request);
    ASSERT_TRUE(writer.hold());
    ASSERT_EQ(FSYSINIT(), 0);
    if (c.set_wait) {
      ASSERT_EQ(FSYSSETWAIT(*c.set_wait), 0);
    }
    {
      const CountedSleeps sleeps;
      EXPECT_NE(open_and_close(base_directory(dir.path()), c.readers), 0);
      EXPECT_EQ(std::chrono::duration_cast<milliseconds>(sleeps.slept()), c.waited);
    }
    FSYSDEINIT();  // the wait as it was
    writer.release();
    EXPECT_EQ(writer.finish(), 0);
    OpenBase base(base_directory(dir.path()));
    ASSERT_EQ(base.result(), 0);
    EXPECT_EQ(list_area(base.handle(), 1).names, (Names{"EXISTING.ZIP", "WRITER.ZIP"}));
  }
  EXPECT_NE(FSYSSETWAIT(-1), 0);
}

// The wait is one for the whole opening: a writer that lets go after 2 s, and another
// that takes the base before the next reader's connection reads it, leave the opening
// 3 s to wait, not a wait of its own for each statement.
TEST(FsysBusy, OpeningWaitsOnceInAllForWritersOneAfterAnother) {
  TempDir dir;
  const fs::path file = create_base(dir.path(), {{.id = 1, .name = "EXISTING.ZIP"}});
  LockingWriter first(file, LockingWriter::Release::on_request, "FIRST.ZIP");
  LockingWriter second(file, LockingWriter::Release::on_request, "SECOND.ZIP");
  ASSERT_TRUE(first.hold());
  {
    CountedSleeps sleeps;
    bool first_gone = false;
    sleeps.after_sleep = [&](std::chrono::microseconds slept) {
      if (first_gone || slept < std::chrono::seconds(2)) return;
      first.release();
      EXPECT_EQ(first.finish(), 0);
      first_gone = true;
    };
    sleeps.before_open = [&](int opened_before) {
      if (opened_before == 1) {
        EXPECT_TRUE(second.hold());
      }
    };
    std::array<FileBaseHandle, 4> handles{};
    int opened = 0;
    EXPECT_NE(FSYSOPENREADERS(base_directory(dir.path()).c_str(), handles.data(), 4, &opened), 0);
    EXPECT_EQ(opened, 0);
    EXPECT_TRUE(first_gone);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(sleeps.slept()), std::chrono::milliseconds(5000));
  }
  second.release();
  EXPECT_EQ(second.finish(), 0);
  OpenBase base(base_directory(dir.path()));
  EXPECT_EQ(list_area(base.handle(), 1).names, (Names{"EXISTING.ZIP", "FIRST.ZIP", "SECOND.ZIP"}));
}

// Readers opened together read one moment: with a rollback journal a writer waits for
// the last of them to close; in WAL mode it goes on, and each reader keeps the base as
// it was when the readers were opened.
TEST(FsysReaders, OpenedTogetherTheyReadOneMoment) {
  for (const bool wal : {false, true}) {
    SCOPED_TRACE(wal ? "WAL" : "rollback journal");
    TempDir dir;
    const fs::path file = create_base(dir.path(), {{.id = 1, .name = "EXISTING.ZIP"}});
    if (wal) execute(open_for_writing(file).get(), "PRAGMA journal_mode = WAL");
    LockingWriter writer(file, LockingWriter::Release::at_once);
    std::array<FileBaseHandle, 3> handles{};
    int opened = 0;
    ASSERT_EQ(FSYSOPENREADERS(base_directory(dir.path()).c_str(), handles.data(), 3, &opened), 0);
    ASSERT_EQ(opened, 3);
    ASSERT_TRUE(writer.hold());
    if (wal) {
      EXPECT_EQ(writer.finish(), 0) << "in WAL mode the writer does not wait";
    }
    for (const FileBaseHandle handle : handles) {
      EXPECT_EQ(list_area(handle, 1).names, Names{"EXISTING.ZIP"});
      ASSERT_EQ(FSYSCLOSE(handle), 0);
    }
    if (!wal) {
      EXPECT_EQ(writer.finish(), 0) << "the writer commits once the last reader is closed";
    }
    OpenBase again(base_directory(dir.path()));
    EXPECT_EQ(list_area(again.handle(), 1).names, (Names{"EXISTING.ZIP", "WRITER.ZIP"}));
  }
}

TEST(FsysReaders, FailLikeOpeningAndOpenNothing) {
  TempDir dir;
  std::array<FileBaseHandle, 2> handles{7, 7};
  int opened = 9;
  EXPECT_NE(FSYSOPENREADERS(base_directory(dir.path()).c_str(), handles.data(), 2, &opened), 0);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(handles[0], 0u);
  EXPECT_EQ(handles[1], 0u);
  EXPECT_NE(FSYSOPENREADERS(base_directory(dir.path()).c_str(), handles.data(), 0, &opened), 0);
}

}  // namespace
