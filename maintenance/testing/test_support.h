#pragma once
// Helpers of the maintenance tests: files with set times, the built `filebase` run as
// a process, and the database read back through SQLite. Temporary directories are
// those of all tests (testing/temp_dir.h).
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "maintenance/common/file_row.h"
#include "testing/temp_dir.h"

struct sqlite3;

using test_files::TempDir;

/// TZ set (and read afresh) for the life of the object, then put back.
class TimeZone {
 public:
  explicit TimeZone(const std::string& zone);
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;
  ~TimeZone();

 private:
  bool had_zone_ = false;
  std::string old_zone_;
};

/// The real data files shared by the project's tests (read only).
std::string realdata_path(const std::string& relative);
std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);
void set_modified(const std::string& path, std::int64_t seconds);
/// Copies every regular file of `from` into `to` (created if needed), times kept,
/// except the names in `leave_out`.
void copy_directory(const std::string& from, const std::string& to, const std::vector<std::string>& leave_out = {});

struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

/// Runs the program `binary` with `arguments`.
ProgramRun run_program(const std::string& binary, const std::vector<std::string>& arguments);

/// The built filebase (also the reader program of archives in the tests).
std::string filebase_binary();

/// Runs the built filebase with `arguments`; `environment` entries are set or replaced.
ProgramRun run_filebase(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment = {});

/// Runs the built filebase with its standard output thrown away; gives its exit status
/// and the peak of its resident memory in KiB.
std::pair<int, long> run_filebase_for_memory(const std::vector<std::string>& arguments);

/// Runs the built filebase as another user (the caller must be root).
ProgramRun run_filebase_as(uid_t user, gid_t group, const std::vector<std::string>& arguments);

/// A filebase started in the background, finished by wait().
class StartedProgram {
 public:
  explicit StartedProgram(const std::vector<std::string>& arguments);
  ProgramRun wait();

 private:
  TempDir output_;  // before pid_: the process writes into it
  pid_t pid_ = -1;
};

/// Every row of `files` in the database, in area and id order.
std::vector<FileRow> read_rows(const std::string& database_path);
/// Runs SQL on the database (for setting up odd bases).
void execute_sql(const std::string& database_path, const std::string& sql);

/// Holds the database's write lock (BEGIN IMMEDIATE) until release() or the end.
class HeldWriteLock {
 public:
  explicit HeldWriteLock(const std::string& database_path);
  HeldWriteLock(const HeldWriteLock&) = delete;
  HeldWriteLock& operator=(const HeldWriteLock&) = delete;
  ~HeldWriteLock();
  void release();

 private:
  sqlite3* db_ = nullptr;
};

/// The 389 names of the 1998 catalogue of realdata/files-bbs/bfds-1998, read without the
/// parser: FILES.MAX holds each name left-justified in a field of 12 columns.
std::vector<std::string> bfds_1998_names();

/// How GoogleTest shows a row.
void PrintTo(const FileRow& row, std::ostream* out);

/// The words of a text, split at blanks and line feeds.
std::vector<std::string> words_of(const std::string& text);
