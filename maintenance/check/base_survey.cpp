/*
 * Reads the state of the file base without changing it. survey_file_base settles what the path
 * alone can tell, then survey_database goes on in steps: open, the columns of the table files, the
 * index, the program's own tables, and one pass over all rows that counts per area. The first step
 * that finds the base unusable sets the condition and ends the survey, while damage to the
 * program's own tables is only recorded. All statements share one allowance for waiting on
 * writers, and what was spent of it is reported whether or not the survey succeeds.
 */
#include "maintenance/check/base_survey.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <cstdint>
#include <map>
#include <string_view>

#include "filebase/database_path.h"
#include "filebase/date_packing.h"
#include "filebase/fsys.h"
#include "filebase/own_tables.h"
#include "filebase/sqlite_handles.h"
#include "filebase/wait_allowance.h"

namespace {

// The columns that the list generator and the maintenance program rely on.
constexpr std::array<std::string_view, 10> kColumns = {
    "id", "area", "name", "size", "file_date", "uploaded", "uploader", "downloads", "listable", "description",
};

// The casts make length() count bytes. On text it counts characters and stops at a zero byte, so
// "ä" in UTF-8 would count 1 instead of 2, while the limits it is compared with are buffer sizes.
constexpr const char* kSurveySql =
    "SELECT area, listable, length(CAST(name AS BLOB)), length(CAST(description AS BLOB)), size, "
    "file_date, uploaded FROM files";

/// The condition that a failed SQLite call on `database` stands for.
BaseCondition condition_of(sqlite3* database) {
  // The extended code is needed: the plain one would be SQLITE_READONLY, which does not tell that
  // a journal waits to be rolled back, something a read-only connection cannot do.
  switch (sqlite3_extended_errcode(database)) {
    case SQLITE_NOTADB:
      return BaseCondition::not_a_base;
    case SQLITE_READONLY_ROLLBACK:
      return BaseCondition::hot_journal;
    default:
      return BaseCondition::unreadable;
  }
}

BaseSurvey failed(BaseSurvey survey, BaseCondition condition, sqlite3* database) {
  survey.condition = condition;
  // The message belongs to the connection, so it is copied here, before the caller's handle closes
  // it.
  if (database != nullptr) survey.detail = sqlite3_errmsg(database);
  return survey;
}

/// The names of the columns of `table`; empty when the table is not there. With
/// `primary_key`, the primary key's column is marked with a leading '*'.
std::vector<std::string> column_names(sqlite3* database, bool& ok, const char* table = "files",
                                      bool primary_key = false) {
  std::vector<std::string> names;
  SqliteStatement statement;
  sqlite3_stmt* raw = nullptr;
  const std::string sql = std::string("PRAGMA table_info(") + table + ")";
  ok = sqlite3_prepare_v2(database, sql.c_str(), -1, &raw, nullptr) == SQLITE_OK;
  statement.reset(raw);
  if (!ok) return names;
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(raw)) == SQLITE_ROW) {
    const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
    // Column 5 of table_info is the column's place in the primary key, counted from 1, and 0
    // outside it.
    names.push_back((primary_key && sqlite3_column_int(raw, 5) == 1 ? "*" : "") + name);
  }
  // The loop also ends on an error, and then the names gathered so far are not the whole table.
  ok = result == SQLITE_DONE;
  return names;
}

/// The type of the schema object `name`; empty when there is none.
std::string kind_of_object(sqlite3* database, const char* name) {
  SqliteStatement statement;
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(database, "SELECT type FROM sqlite_master WHERE name = ?1", -1, &raw, nullptr) != SQLITE_OK) {
    return "";
  }
  statement.reset(raw);
  sqlite3_bind_text(raw, 1, name, -1, SQLITE_STATIC);
  if (sqlite3_step(raw) != SQLITE_ROW) return "";
  return reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
}

/// What `table` of the program's own is, with the columns it must have (`key`: the
/// primary key's column, if it needs one).
OwnTableSurvey survey_own_table(sqlite3* database, const char* table, const std::vector<std::string>& wanted,
                                const char* key) {
  OwnTableSurvey own;
  // The kind is asked first because table_info answers for a view as well, which would then pass
  // as a table. The checks that follow stop at the first damage found, so damage names one
  // problem, or all the missing columns together.
  const std::string kind = kind_of_object(database, table);
  if (kind.empty()) return own;
  own.present = true;
  if (kind != "table") {
    own.damage = "it is a " + kind;
    return own;
  }
  bool ok = false;
  const std::vector<std::string> columns = column_names(database, ok, table, true);
  if (!ok) {
    own.damage = sqlite3_errmsg(database);
    return own;
  }
  // The star is skipped for the comparison, which ignores ASCII case as SQLite does for column
  // names.
  const auto has = [&columns](const std::string& name, bool as_key) {
    return std::any_of(columns.begin(), columns.end(), [&](const std::string& column) {
      const bool is_key = !column.empty() && column[0] == '*';
      return sqlite3_stricmp(column.c_str() + (is_key ? 1 : 0), name.c_str()) == 0 && (!as_key || is_key);
    });
  };
  if (key != nullptr && !has(key, true)) {
    own.damage = std::string("no primary key ") + key;
    return own;
  }
  std::string missing;
  for (const std::string& column : wanted) {
    if (!has(column, false)) missing += (missing.empty() ? "" : ", ") + column;
  }
  if (!missing.empty()) own.damage = "no column " + missing;
  return own;
}

/// The rows of file_origins that belong to no file.
std::int64_t stale_origins(sqlite3* database) {
  SqliteStatement statement;
  sqlite3_stmt* raw = nullptr;
  const std::string sql = std::string(
                              "SELECT count(*) FROM file_origins AS o WHERE NOT EXISTS (SELECT 1 FROM files AS f"
                              " WHERE f.id = o.file_id AND ") + kOriginMatchesFile + ")";
  // A failure counts as no stale rows: this number only feeds a note and must not make the base
  // unusable.
  if (sqlite3_prepare_v2(database, sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return 0;
  statement.reset(raw);
  return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int64(raw, 0) : 0;
}

/// True when an index of `files` has `area` as its first column.
bool has_area_index(sqlite3* database) {
  SqliteStatement indexes;
  sqlite3_stmt* raw = nullptr;
  // seqno 0 is the first column of an index. One on (area, id) counts, one on (id, area) does not,
  // since it cannot lead to the rows of one area.
  if (sqlite3_prepare_v2(database,
                         "SELECT 1 FROM pragma_index_list('files') AS i, pragma_index_info(i.name) AS c "
                         "WHERE c.seqno = 0 AND c.name = 'area'",
                         -1, &raw, nullptr) != SQLITE_OK) {
    return false;
  }
  indexes.reset(raw);
  return sqlite3_step(raw) == SQLITE_ROW;
}

// The view points into SQLite's own memory and holds only until the next step of the statement.
// NULL and an empty value both give an empty view.
std::string_view column_bytes(sqlite3_stmt* row, int column) {
  const void* data = sqlite3_column_blob(row, column);
  const int size = sqlite3_column_bytes(row, column);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

/// The survey of an existing regular file `survey.database_path`, waiting for writers
/// out of `allowance`.
BaseSurvey survey_database(BaseSurvey survey, std::int64_t now, WaitAllowance& allowance) {
  sqlite3* raw_database = nullptr;
  const int opened =
      sqlite3_open_v2(survey.database_path.c_str(), &raw_database, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owned before the result is looked at, because a failed open usually leaves a handle too, which
  // holds the error message and must be closed.
  SqliteDatabase database(raw_database);
  if (opened != SQLITE_OK) return failed(std::move(survey), condition_of(raw_database), raw_database);
  allowance.serve(raw_database);

  bool ok = false;
  // Opening hardly touches the file, so a file that is no database, or one with a hot journal,
  // typically shows itself at this first statement.
  const std::vector<std::string> columns = column_names(raw_database, ok);
  if (!ok) return failed(std::move(survey), condition_of(raw_database), raw_database);
  // A sound database without a table files, which includes a file of 0 bytes. There is no SQLite
  // error to tell, so detail stays empty.
  if (columns.empty()) {
    survey.condition = BaseCondition::not_a_base;
    return survey;
  }
  for (std::string_view wanted : kColumns) {
    bool found = false;
    for (const std::string& column : columns) found = found || sqlite3_stricmp(column.c_str(), std::string(wanted).c_str()) == 0;
    if (!found) survey.missing_columns.emplace_back(wanted);
  }
  if (!survey.missing_columns.empty()) {
    survey.condition = BaseCondition::foreign_schema;
    return survey;
  }
  survey.has_area_index = has_area_index(raw_database);
  std::vector<std::string> origin_columns;
  for (const OwnColumn& column : kFileOriginsColumns) origin_columns.emplace_back(column.name);
  survey.origins = survey_own_table(raw_database, kFileOriginsTable, origin_columns, "file_id");
  survey.warnings = survey_own_table(raw_database, kImportWarningsTable,
                                     std::vector<std::string>(std::begin(kImportWarningsColumns),
                                                              std::end(kImportWarningsColumns)),
                                     nullptr);
  // The query uses the table's columns, so it runs only once they are known to be there.
  if (survey.origins.present && survey.origins.damage.empty()) survey.stale_origins = stale_origins(raw_database);

  sqlite3_stmt* raw_rows = nullptr;
  if (sqlite3_prepare_v2(raw_database, kSurveySql, -1, &raw_rows, nullptr) != SQLITE_OK) {
    return failed(std::move(survey), condition_of(raw_database), raw_database);
  }
  SqliteStatement rows(raw_rows);
  // An ordered map, so survey.areas comes out by ascending area number.
  std::map<std::int32_t, AreaSurvey> areas;
  int result = SQLITE_ROW;
  while ((result = sqlite3_step(raw_rows)) == SQLITE_ROW) {
    const std::int64_t area_number = sqlite3_column_int64(raw_rows, 0);
    // An area beyond the 32-bit numbers of the area file can never be listed; it is
    // counted under the nearest number that can.
    const auto area = static_cast<std::int32_t>(
        std::min<std::int64_t>(std::max<std::int64_t>(area_number, INT32_MIN), INT32_MAX));
    AreaSurvey& counts = areas[area];
    counts.area = area;
    ++counts.files;
    // Any value but 1 hides the file, NULL included, which reads as 0. The file still counts in
    // files, but its other columns are not judged.
    if (sqlite3_column_int64(raw_rows, 1) != 1) {
      ++counts.hidden;
      continue;
    }
    // A length of exactly the buffer size less one still fits; one byte more counts as cut.
    if (sqlite3_column_int64(raw_rows, 2) > kFileNameBufferSize - 1) ++counts.long_names;
    if (sqlite3_column_int64(raw_rows, 3) > kDescriptionBufferSize - 1) ++counts.long_descriptions;
    if (sqlite3_column_int64(raw_rows, 4) < 0) ++counts.negative_sizes;
    if (pack_file_date(column_bytes(raw_rows, 5)) == 0) ++counts.invalid_dates;
    if (sqlite3_column_int64(raw_rows, 6) > now) ++counts.future_uploads;
  }
  // Checked before the counts are copied, so a pass that broke off leaves no partial areas in the
  // survey.
  if (result != SQLITE_DONE) return failed(std::move(survey), condition_of(raw_database), raw_database);
  for (auto& [number, counts] : areas) survey.areas.push_back(counts);
  return survey;
}

}  // namespace

BaseSurvey survey_file_base(const std::string& directory, std::int64_t now, std::chrono::milliseconds wait) {
  BaseSurvey survey;
  survey.database_path = database_host_path(directory);
  struct stat info {};
  // c_str() would end at an embedded zero byte and stat would look at another, shorter path, so
  // such a directory is turned away before the call.
  if (directory.find('\0') != std::string::npos || stat(survey.database_path.c_str(), &info) != 0) {
    survey.condition = BaseCondition::no_database;
    return survey;
  }
  // stat follows links, so a link to a regular file passes, while a directory or a pipe is never
  // handed to SQLite.
  if (!S_ISREG(info.st_mode)) {
    survey.condition = BaseCondition::not_a_base;
    return survey;
  }
  WaitAllowance allowance(wait);  // one wait for all statements of the survey
  survey = survey_database(std::move(survey), now, allowance);
  survey.waited = allowance.spent();
  return survey;
}
