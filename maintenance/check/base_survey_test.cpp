/*
 * Checks survey_file_base against small databases that the tests make on the spot in temporary
 * directories. One test leads it through conditions that a base can be in; the other fills a sound
 * base and compares the counts per area. The databases come from `execute`, whose connection lives
 * only inside the call, so the survey opens the file after the test has finished writing it. The
 * fixed time kNow takes the place of the clock, which keeps the count of future uploads the same
 * on any day.
 */
#include "maintenance/check/base_survey.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "filebase/schema.h"
#include "filebase/sqlite_handles.h"
#include "testing/temp_dir.h"

namespace {

using test_files::TempDir;

/// Runs `sql` on the database `path`, creating it if needed.
void execute(const std::string& path, const std::string& sql) {
  sqlite3* raw = nullptr;
  // ASSERT macros return from the function they stand in, so a failure here ends only `execute`;
  // the calling test goes on with whatever database there is.
  ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
  SqliteDatabase database(raw);
  char* error = nullptr;
  ASSERT_EQ(sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
}

constexpr std::int64_t kNow = 1'700'000'000;

TEST(SurveyFileBase, TellsTheConditionOfTheDatabase) {
  struct Case {
    const char* what;
    std::string sql;        // run on a new filebase.db; none: no database is made
    std::string raw_bytes;  // instead: these bytes as filebase.db
    BaseCondition condition;
    bool has_area_index = false;
  };
  const std::string journal_header("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  const std::vector<Case> cases = {
      {"no database", "", "", BaseCondition::no_database},
      {"not a database", "", "these are not the bytes of a database", BaseCondition::not_a_base},
      {"a database without files", "CREATE TABLE other (x);", "", BaseCondition::not_a_base},
      {"a foreign table files", "CREATE TABLE files (id INTEGER PRIMARY KEY, area, title);", "",
       BaseCondition::foreign_schema},
      {"the base's own schema", kFileBaseSchema, "", BaseCondition::usable, true},
      {"without its index", std::string(kFileBaseSchema) + "DROP INDEX files_area_id;", "", BaseCondition::usable},
      {"another index on area", std::string(kFileBaseSchema) + "DROP INDEX files_area_id; CREATE INDEX i ON files (area);",
       "", BaseCondition::usable, true},
  };
  // A new directory for each case keeps the database of one from being seen by the next.
  for (const Case& c : cases) {
    TempDir dir;
    const std::string db = dir / "filebase.db";
    if (!c.sql.empty()) execute(db, c.sql);
    if (!c.raw_bytes.empty()) dir.make_file("filebase.db", c.raw_bytes);
    const BaseSurvey survey = survey_file_base(dir.path(), kNow);
    EXPECT_EQ(survey.condition, c.condition) << c.what;
    EXPECT_EQ(survey.has_area_index, c.has_area_index) << c.what;
    // The path is expected for the case without a database too, so that a report can name the file
    // that is missing.
    EXPECT_EQ(survey.database_path, db) << c.what;
  }

  TempDir dir;
  execute(dir / "filebase.db", kFileBaseSchema);
  // SQLite looks for a rollback journal under the database's name with "-journal" added. The
  // header and the zeros make 512 bytes beside a database that is sound in itself.
  dir.make_file("filebase.db-journal", journal_header + std::string(504, '\0'));
  EXPECT_EQ(survey_file_base(dir.path(), kNow).condition, BaseCondition::hot_journal);

  // Built under another name and then renamed over the first database, which already has a table
  // `files`. The journal has to go as well, or it would lie beside the new database as it did
  // beside the old one.
  execute(dir / "foreign.db", "CREATE TABLE files (id INTEGER PRIMARY KEY, area, name, size);");
  std::filesystem::rename(dir / "foreign.db", dir / "filebase.db");
  std::filesystem::remove(dir / "filebase.db-journal");
  EXPECT_EQ(survey_file_base(dir.path(), kNow).missing_columns,
            (std::vector<std::string>{"file_date", "uploaded", "uploader", "downloads", "listable", "description"}));
}

TEST(SurveyFileBase, CountsPerAreaWhatTheListsWillShow) {
  TempDir dir;
  // Each text is one byte over its limit: 36 against 35 for a name, 4096 against 4095 for a
  // description.
  const std::string name36(36, 'N');
  const std::string description4096(4096, 'd');
  // In area 2 the second row has a long name, a negative size and a date that 1995, no leap year,
  // does not have; the third has a long description and an upload one second after kNow. The
  // fourth has all five faults but `listable` 0, so it adds only to `files` and `hidden`. Area 7
  // shows that `listable` 2 hides a file as 0 does.
  execute(dir / "filebase.db",
          std::string(kFileBaseSchema) +
              "INSERT INTO files (area, name, size, file_date, uploaded, listable, description) VALUES "
              "(2, 'OK.ZIP', 10, '1995-07-03', 1, 1, 'fine'),"
              "(2, '" + name36 + "', -1, '1995-02-29', 1, 1, ''),"
              "(2, 'NEW.ZIP', 5, '1995-07-03', " + std::to_string(kNow + 1) + ", 1, '" + description4096 + "'),"
              "(2, '" + name36 + "', -1, 'soon', " + std::to_string(kNow + 1) + ", 0, '" + description4096 + "'),"
              "(7, 'A', 1, '2001-01-01', 1, 2, ''),"
              "(-3, 'B', 1, '2001-01-01', 1, 1, '');");
  const BaseSurvey survey = survey_file_base(dir.path(), kNow);
  ASSERT_EQ(survey.condition, BaseCondition::usable);
  ASSERT_EQ(survey.areas.size(), 3u);
  // area, files, hidden, long names, long descriptions, negative sizes, invalid dates, future uploads
  using Row = std::array<std::int64_t, 8>;
  std::vector<Row> rows;
  for (const AreaSurvey& a : survey.areas) {
    rows.push_back({a.area, a.files, a.hidden, a.long_names, a.long_descriptions, a.negative_sizes, a.invalid_dates,
                    a.future_uploads});
  }
  // The areas come by number, -3 before 2 before 7, although the rows were inserted in the order
  // 2, 7, -3.
  EXPECT_EQ(rows, (std::vector<Row>{{-3, 1, 0, 0, 0, 0, 0, 0}, {2, 4, 1, 1, 1, 1, 1, 1}, {7, 1, 1, 0, 0, 0, 0, 0}}));
}

}  // namespace
