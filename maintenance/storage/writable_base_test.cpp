// How long the writable base waits for other programs: one wait for all the calls of
// one WritableBase, whichever of them find the base held. In-process connections stand for
// the other programs; what the busy waits asked to sleep shows how long the base
// waited (and costs no time here).
#include "maintenance/storage/writable_base.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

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

}  // namespace
