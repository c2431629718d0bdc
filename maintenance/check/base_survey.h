#pragma once
// A look at a file base as a whole, for the settings check: the state of its database
// and, per area, what the lists will make of its files. It opens the database
// read-only, as the list generator does, and changes nothing.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

/// What one area of the base holds.
struct AreaSurvey {
  std::int32_t area = 0;
  std::int64_t files = 0;   // every file of the area
  std::int64_t hidden = 0;  // `listable` other than 1: never listed
  // Of the files that the lists show (`listable` 1):
  std::int64_t long_names = 0;         // longer than a list shows (35 bytes)
  std::int64_t long_descriptions = 0;  // longer than a list shows (4,095 bytes)
  std::int64_t negative_sizes = 0;
  std::int64_t invalid_dates = 0;   // `file_date` not a calendar date written YYYY-MM-DD
  std::int64_t future_uploads = 0;  // `uploaded` later than the time of the survey
};

enum class BaseCondition {
  usable,
  no_database,     // no filebase.db where the directory leads
  not_a_base,      // a file that is not an SQLite database, or one without `files`
  foreign_schema,  // a `files` table without the columns the lists read
  hot_journal,     // a rollback journal of a writer that did not finish
  unreadable,      // held by a writer beyond the wait, not permitted, corrupt, ...
};

/// One of the maintenance program's own tables (filebase/own_tables.h), which the lists
/// do not need.
struct OwnTableSurvey {
  bool present = false;
  std::string damage;  ///< what makes the table unusable as it is ("no column kept"); empty: none
};

struct BaseSurvey {
  BaseCondition condition = BaseCondition::usable;
  std::string database_path;                // host path of filebase.db
  std::string detail;                       // SQLite's message, where it gave one
  std::vector<std::string> missing_columns;  // for foreign_schema
  bool has_area_index = false;  // an index that leads with `area` (the listing uses it)
  std::vector<AreaSurvey> areas;  // areas that hold files, by number; when usable
  OwnTableSurvey origins;         // file_origins; when usable
  OwnTableSurvey warnings;        // import_warnings; when usable
  std::int64_t stale_origins = 0;  // rows of file_origins that belong to no file
  std::chrono::milliseconds waited{0};  // of the wait, spent on writers that held the base
};

/// Surveys the base in `directory` (as the settings hold it). `now`: seconds since
/// 1970-01-01 UTC, against which upload times are judged; `wait`: how long to wait, in
/// all, for writers that hold the base.
BaseSurvey survey_file_base(const std::string& directory, std::int64_t now,
                            std::chrono::milliseconds wait = std::chrono::seconds(5));
