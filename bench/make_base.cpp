// The benchmark's board: a file base with the history of a real one.
//
// Of N files in N/1000 areas, nine tenths are entered area by area, in id order, as
// imports fill a base; their `uploaded` is the file's date, spread over 40 years. The
// last tenth arrives later, one by one in random areas, as callers upload: their ids
// are the highest and their `uploaded` lies in the last NEWDAYS * 10/9 days, so with
// the few old files of the last NEWDAYS days about a tenth of the base is new. A tenth
// of all files is hidden (listable 0), and every tenth area is not listed.
#include "bench/make_base.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/sample_data.h"
#include "filebase/schema.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDay = 86400;
// Counts ten leap days: 14,610 days, or 1,262,304,000 seconds.
constexpr std::int64_t kFortyYears = 40 * 365 * kDay + 10 * kDay;

// sqlite3_close refuses a connection that still has statements, so a Statement must be gone before
// its Database; fill_files sees to that by ending its own before it returns.
struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The counts, the FLAGS in File_Areas and the area numbers in query.sql all follow this rule, and
// make_base's summary assumes the same one in ten. Of 25 areas, 10 and 20 are left out and 23 are
// listed.
bool listed_area(std::int64_t number) { return number % 10 != 0; }

bool execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "zbench: %s\n", message != nullptr ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
  }
  return true;
}

bool write_text(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  // The flush brings out errors of the buffered write; a failed open leaves the stream false as
  // well.
  return static_cast<bool>(out.flush());
}

// Filled by BaseWriter::add as the rows go in. new_listed never exceeds listed or new_in_base,
// while hidden covers unlisted areas too.
struct Counts {
  std::int64_t listed = 0;      // listable files of listed areas: the all-files list
  std::int64_t new_listed = 0;  // of those, the ones after the new-files cut-off
  std::int64_t hidden = 0;
  std::int64_t new_in_base = 0; // all files after the cut-off, hidden or not
};

// Inserts rows through one prepared statement and counts them. It owns neither the connection nor
// the statement, so both must outlive it. Its random data comes from one Random, so the order of
// draws decides what a seed yields.
class BaseWriter {
 public:
  BaseWriter(sqlite3* db, sqlite3_stmt* insert, const BaseOptions& options)
      : db_(db), insert_(insert), random_(options.seed),
        cutoff_(options.now - options.new_days * kDay) {}

  // Draws a row's values in a fixed order, inserts it and counts it only after success. Moving or
  // adding a draw changes the rows that follow for the same seed. Imported rows pass the same time
  // as uploaded and file_date and are credited to Sysop.
  bool add(std::int64_t area, std::int64_t uploaded, std::int64_t file_date, bool upload) {
    const std::string name = file_name(random_, serial_++, static_cast<int>(random_.between(8, 35)));
    const std::string date = utc_date(file_date);
    const std::string uploader = upload ? uploader_name(random_) : std::string("Sysop");
    const std::string text = description(random_);
    const bool listable = !random_.chance(0.1);
    sqlite3_bind_int64(insert_, 1, area);
    // SQLITE_STATIC makes SQLite use the strings in place, so they have to live until the step
    // below has run.
    sqlite3_bind_text(insert_, 2, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 3, file_size(random_));
    sqlite3_bind_text(insert_, 4, date.data(), static_cast<int>(date.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 5, uploaded);
    sqlite3_bind_text(insert_, 6, uploader.data(), static_cast<int>(uploader.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 7, upload ? download_count(random_) / 10 : download_count(random_));
    sqlite3_bind_int(insert_, 8, listable ? 1 : 0);
    sqlite3_bind_text(insert_, 9, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
    const bool ok = sqlite3_step(insert_) == SQLITE_DONE;
    sqlite3_reset(insert_);
    if (!ok) {
      std::fprintf(stderr, "zbench: insert failed: %s\n", sqlite3_errmsg(db_));
      return false;
    }
    if (!listable) ++counts_.hidden;
    // Strictly later than the cut-off: a file uploaded exactly new_days before now is not new.
    if (uploaded > cutoff_) ++counts_.new_in_base;
    if (listable && listed_area(area)) {
      ++counts_.listed;
      if (uploaded > cutoff_) ++counts_.new_listed;
    }
    return true;
  }

  // Handed out by reference so that fill_files and add draw from one sequence; a copy would repeat
  // numbers.
  Random& random() { return random_; }
  const Counts& counts() const { return counts_; }

 private:
  sqlite3* db_;
  sqlite3_stmt* insert_;
  Random random_;
  std::int64_t cutoff_;
  std::uint64_t serial_ = 0;
  Counts counts_;
};

// Imports go in first, area by area, then the uploads, so the ids follow that order. counts is set
// only when every insert has succeeded.
bool fill_files(sqlite3* db, const BaseOptions& options, std::int64_t areas, Counts& counts) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db,
                         "INSERT INTO files (area, name, size, file_date, uploaded, uploader, downloads, "
                         "listable, description) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                         -1, &raw, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "zbench: %s\n", sqlite3_errmsg(db));
    return false;
  }
  const Statement insert(raw);
  BaseWriter writer(db, insert.get(), options);
  Random& random = writer.random();

  const std::int64_t uploads = options.files / 10;
  const std::int64_t imports = options.files - uploads;
  const std::int64_t oldest = options.now - kFortyYears;
  for (std::int64_t area = 1; area <= areas; ++area) {
    // Splits the imports without losing a remainder, since each area's end is the next one's
    // first: 2705 imports over 3 areas give 901, 902 and 902.
    const std::int64_t first = imports * (area - 1) / areas;
    const std::int64_t end = imports * area / areas;
    for (std::int64_t i = first; i < end; ++i) {
      const std::int64_t date = random.between(oldest, options.now - kDay);
      if (!writer.add(area, date, date, false)) return false;
    }
  }
  // With 30 days this is 2,880,000 seconds, or 33 1/3 days. The uploads are spread evenly over it,
  // so about a tenth of them fall before the 30-day cut-off.
  const std::int64_t upload_span = options.new_days * kDay * 10 / 9;
  for (std::int64_t i = 0; i < uploads; ++i) {
    // Uploads come in time order, so their ids and times rise together.
    const std::int64_t uploaded = options.now - 60 - upload_span + upload_span * i / std::max<std::int64_t>(uploads, 1);
    const std::int64_t date = uploaded - random.between(0, 5 * 365 * kDay);
    if (!writer.add(random.between(1, areas), uploaded, date, true)) return false;
  }
  counts = writer.counts();
  return true;
}

// Returns the text of File_Areas and appends the listed area numbers, comma-separated, to
// listed_numbers.
std::string area_file(std::int64_t areas, Random& random, std::string& listed_numbers) {
  std::string text = "; Areas of the benchmark board: every tenth is not listed (FLAGS bit 512).\n";
  for (std::int64_t number = 1; number <= areas; ++number) {
    std::string desc;
    while (desc.size() < 20) desc += (desc.empty() ? "" : " ") + description(random).substr(0, 12);
    desc = "Area " + std::to_string(number) + ": " + desc;
    desc.resize(std::min<std::size_t>(desc.size(), 54));
    // Descriptions can hold line feeds, and DESC has to stay on one line of its block.
    for (char& c : desc) if (c == '\n') c = ' ';
    text += "AREABEGIN\n  NAME      AREA_" + std::to_string(number) + "\n  NUMBER    " + std::to_string(number) +
            "\n  DESC      " + desc + "\n  FLAGS     " + (listed_area(number) ? "0" : "512") +
            "\n  DLPATH    /bbs/files/" + std::to_string(number) + "\nAREAEND\n\n";
    if (listed_area(number)) {
      if (!listed_numbers.empty()) listed_numbers += ',';
      listed_numbers += std::to_string(number);
    }
  }
  return text;
}

bool write_board_files(const fs::path& dir, const BaseOptions& options, std::int64_t areas,
                       std::string& listed_numbers) {
  // A generator apart from BaseWriter's, so changes to the board files leave the rows of the base
  // as they were.
  Random random(options.seed ^ 0xA5A5A5A5ull);
  fs::create_directories(dir / "templates");
  fs::create_directories(dir / "lists");
  fs::create_directories(dir / "www");
  const std::string rule(60, '\xCD');
  const std::string settings_common =
      "; Settings of the benchmark board; paths relative to this directory.\n"
      "FILESBASE   base\n"
      "FILESCONFIG File_Areas\n"
      "ALLFILES    lists/ALLFILES.TXT\n";
  const std::string settings_rest =
      "HEADER      templates/header.tpl\n"
      "AREAHEADER  templates/areahead.tpl\n"
      "AREAFOOTER  templates/areafoot.tpl\n"
      "FOOTER      templates/footer.tpl\n"
      "NODESC      No description available.\n"
      "NEWDAYS     " + std::to_string(options.new_days) + "\n";
  // area_file runs first and fills listed_numbers; the chain stops at the first file that fails.
  // The four settings files differ in what stands between the common and the remaining part:
  // nothing, NEWFILES, WEBFILES or ALLFILESZIP.
  return write_text(dir / "File_Areas", area_file(areas, random, listed_numbers)) &&
         write_text(dir / "templates" / "header.tpl",
                    "\xC9" + rule + "\xBB\n\xBA  THE BENCHMARK BOARD - files of all areas" + std::string(19, ' ') +
                        "\xBA\n\xC8" + rule + "\xBC\nFirst area {A} {B}\n           {C}\nLast counts {D} {E}\n\n") &&
         write_text(dir / "templates" / "areahead.tpl",
                    std::string(75, '\xC4') + "\n Area {a}: {b}\n {c}\n" + std::string(75, '\xC4') + "\n\n") &&
         write_text(dir / "templates" / "areafoot.tpl", "{B} holds{D} file(s) of{E} bytes.\n\n") &&
         write_text(dir / "templates" / "footer.tpl",
                    "\nThe last area left {D} files and {E} bytes; {{A} is the area number.\n") &&
         write_text(dir / "all.prm", settings_common + settings_rest) &&
         write_text(dir / "both.prm", settings_common + "NEWFILES    lists/NEWFILES.TXT\n" + settings_rest) &&
         write_text(dir / "web.prm", settings_common + "WEBFILES    www\n" + settings_rest) &&
         write_text(dir / "zip.prm", settings_common + "ALLFILESZIP lists/ALLFILES.ZIP\n" + settings_rest);
}

}  // namespace

// Whatever options.directory already holds is deleted first, so it must not point at anything
// worth keeping. The board files come next, then query.sql, and the database last.
int make_base(const BaseOptions& options) {
  const fs::path dir = options.directory;
  // Rounded down, but at least one area: 10,000 files at 1000 per area make 10, and 999 make 1.
  const std::int64_t areas = std::max<std::int64_t>(1, options.files / std::max<std::int64_t>(1, options.files_per_area));
  std::string listed_numbers;
  std::error_code error;
  fs::remove_all(dir, error);
  fs::create_directories(dir / "base");
  if (!write_board_files(dir, options, areas, listed_numbers)) {
    std::fprintf(stderr, "zbench: cannot write the board files in %s\n", dir.c_str());
    return 1;
  }
  // Needs the numbers gathered by write_board_files. Area 1 always exists and is listed, so the IN
  // list is never empty.
  const std::string query =
      "SELECT name, file_date, downloads, size, uploader, description FROM files "
      "WHERE listable=1 AND area IN (" + listed_numbers + ") ORDER BY area, id;";
  if (!write_text(dir / "query.sql", query + "\n")) return 1;

  sqlite3* raw = nullptr;
  const fs::path db_path = dir / "base" / kFileBaseDatabaseName;
  if (sqlite3_open(db_path.c_str(), &raw) != SQLITE_OK) {
    std::fprintf(stderr, "zbench: cannot create %s\n", db_path.c_str());
    sqlite3_close(raw);
    return 1;
  }
  const Database db(raw);
  // Speed only: neither setting stays in the database file.
  Counts counts;
  // The order matters: settings before the transaction, tables before the inserts, and one
  // transaction around all rows so that no insert commits by itself. The cache is 256 MiB.
  if (!execute(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA cache_size=-262144;") ||
      !execute(db.get(), kFileBaseSchema) || !execute(db.get(), "BEGIN") ||
      !fill_files(db.get(), options, areas, counts) || !execute(db.get(), "COMMIT")) {
    return 1;
  }
  const auto share = [&](std::int64_t part) {
    return 100.0 * static_cast<double>(part) / static_cast<double>(std::max<std::int64_t>(options.files, 1));
  };
  // The file size is read after the COMMIT, when the pages have been written out.
  std::printf("base: %lld files in %lld areas (%lld listed), %.1f%% hidden, %.1f%% new; "
              "all-files list %lld files, new-files list %lld; %.1f MB\n",
              static_cast<long long>(options.files), static_cast<long long>(areas),
              static_cast<long long>(areas - areas / 10), share(counts.hidden), share(counts.new_in_base),
              static_cast<long long>(counts.listed), static_cast<long long>(counts.new_listed),
              static_cast<double>(fs::file_size(db_path)) / 1e6);
  return 0;
}

}  // namespace bench
