/*
 * Sets two lower bounds for a list generator's run time, one for reading and one for writing.
 * read_floor parses the area list, then runs a single prepared statement once per area inside one
 * read transaction and folds the values into a checksum. write_floor fills a temporary file in
 * fixed blocks, syncs it and renames it over the target. The two share no state, and both return 2
 * for wrong usage and 1 for a failed operation.
 */
#include "bench/floors.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace bench {
namespace {

// The plain listing of filebase/fsys.cpp, with the all-files list's cut-off (0).
constexpr const char* kListingSql =
    "SELECT description, name, size, file_date, uploader, downloads, listable FROM files "
    "WHERE area = ?1 AND (?2 = 0 OR uploaded > ?2) ORDER BY id";

// Commas are optional between numbers, and order and duplicates are kept: "3,7x,9" gives 3 and 7,
// as the parse stops at the x.
std::vector<int> area_numbers(const char* text) {
  std::vector<int> areas;
  const char* at = text;
  while (*at != '\0') {
    char* end = nullptr;
    const long number = std::strtol(at, &end, 10);
    if (end == at) break;  // not a number: the rest is ignored
    areas.push_back(static_cast<int>(number));
    at = *end == ',' ? end + 1 : end;
  }
  return areas;
}

/// The bytes of a text column as the library takes them: through the column's value.
std::size_t text_bytes(sqlite3_stmt* row, int column, std::uint64_t& check) {
  sqlite3_value* value = sqlite3_column_value(row, column);
  const void* data = sqlite3_value_blob(value);
  const auto size = static_cast<std::size_t>(sqlite3_value_bytes(value));
  // Only the last byte is added: the value has been fetched by then, and an empty or NULL column
  // has no byte to add.
  if (data != nullptr && size > 0) check += static_cast<const unsigned char*>(data)[size - 1];
  return size;
}

}  // namespace

int read_floor(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zbench read-floor BASE AREAS\n");
    return 2;
  }
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(argv[0], &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  const std::unique_ptr<sqlite3, int (*)(sqlite3*)> database(raw, sqlite3_close);
  sqlite3_stmt* listing = nullptr;
  // The BEGIN keeps one read transaction open across the areas, so the lock is not taken anew for
  // each. A failure before the prepare leaves listing null, which sqlite3_finalize accepts.
  if (opened != SQLITE_OK || sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v3(raw, kListingSql, -1, SQLITE_PREPARE_PERSISTENT, &listing, nullptr) != SQLITE_OK ||
      sqlite3_exec(raw, "PRAGMA cache_size = -1024", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "zbench read-floor: %s\n", sqlite3_errmsg(raw));
    sqlite3_finalize(listing);
    return 1;
  }
  std::uint64_t rows = 0;
  std::uint64_t check = 0;  // so that no read can be left out
  // Stays at SQLITE_DONE when AREAS holds no number, which then counts as success with 0 rows.
  int result = SQLITE_DONE;
  for (const int area : area_numbers(argv[1])) {
    sqlite3_reset(listing);
    sqlite3_bind_int(listing, 1, area);
    sqlite3_bind_int(listing, 2, 0);
    while ((result = sqlite3_step(listing)) == SQLITE_ROW) {
      ++rows;
      check += text_bytes(listing, 0, check) + text_bytes(listing, 1, check) + text_bytes(listing, 3, check) +
               text_bytes(listing, 4, check);
      check += static_cast<std::uint64_t>(sqlite3_column_int64(listing, 2) + sqlite3_column_int64(listing, 5) +
                                          sqlite3_column_int64(listing, 6));
    }
    if (result != SQLITE_DONE) break;
  }
  // Finalized here because sqlite3_close refuses a connection that still has statements, and the
  // database handle is closed on return.
  sqlite3_finalize(listing);
  if (result != SQLITE_DONE) {
    std::fprintf(stderr, "zbench read-floor: %s\n", sqlite3_errmsg(raw));
    return 1;
  }
  std::printf("%llu rows (check %llu)\n", static_cast<unsigned long long>(rows), static_cast<unsigned long long>(check));
  return 0;
}

int write_floor(int argc, char** argv) {
  char* end = nullptr;
  const long long total = argc == 2 ? std::strtoll(argv[1], &end, 10) : -1;
  if (argc != 2 || end == argv[1] || *end != '\0' || total < 0) {
    std::fprintf(stderr, "usage: zbench write-floor FILE BYTES\n");
    return 2;
  }
  const std::string target = argv[0];
  const std::string temporary = target + ".write-floor";
  // A file of its own, made here: never one that stands at the name already, nor
  // where a link there points.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::perror(("zbench write-floor: " + temporary).c_str());
    return 1;
  }
  constexpr std::size_t kBuffer = 256 * 1024;
  constexpr long long kChunk = 8 * 1024 * 1024;
  const auto buffer = std::make_unique<char[]>(kBuffer);
  std::memset(buffer.get(), 'x', kBuffer);
  long long written = 0;
  long long started = 0;  // the disk writes of the bytes before this have been started
  bool ok = true;
  while (ok && written < total) {
    const auto size = static_cast<std::size_t>(std::min<long long>(total - written, kBuffer));
    ok = ::write(fd, buffer.get(), size) == static_cast<ssize_t>(size);
    written += static_cast<long long>(size);
    // Starts the write-back of the finished 8 MiB without waiting for it; with 9 MiB in all, the
    // last 1 MiB is left to the fdatasync.
    if (written - started >= kChunk) {
      sync_file_range(fd, started, written - started, SYNC_FILE_RANGE_WRITE);
      started = written;
    }
  }
  ok = ok && ::fdatasync(fd) == 0;
  // close stands first in the expression so that it runs after a failure too. The rename needs all
  // earlier steps to have succeeded, so FILE is replaced only by synced data.
  ok = ::close(fd) == 0 && ok;
  ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    std::perror("zbench write-floor");
    ::unlink(temporary.c_str());
    return 1;
  }
  return 0;
}

}  // namespace bench
