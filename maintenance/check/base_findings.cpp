#include "maintenance/check/base_findings.h"

#include <sys/stat.h>

#include <map>

#include "maintenance/check/area_findings.h"

namespace {

/// True when the directory that holds `path` exists.
bool directory_exists(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "files.db" gives ".", "/files.db" gives "/" and "/bbs/files.db" gives "/bbs". The root needs
  // its own case: substr(0, 0) would be empty, and stat fails on an empty path.
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string state_text(const BaseSurvey& survey) {
  const std::string& db = survey.database_path;
  const std::string detail = survey.detail.empty() ? "" : " (" + survey.detail + ")";
  switch (survey.condition) {
    case BaseCondition::usable: return "";
    case BaseCondition::no_database: return "there is no file base: " + db + " is missing ('filebase init' makes one)";
    case BaseCondition::not_a_base: return db + " is not a file base" + detail;
    case BaseCondition::foreign_schema: {
      std::string columns;
      // The columns are joined as "size, uploader", with a comma only before the second and later
      // ones.
      for (const std::string& column : survey.missing_columns) columns += (columns.empty() ? "" : ", ") + column;
      return db + " is not a file base of this board: its table files has no " + columns;
    }
    case BaseCondition::hot_journal:
      return "the file base has a hot journal (" + db +
             "-journal), left by a writer that did not finish: it cannot be read until it is rolled back, "
             "which any filebase command that writes does";
    case BaseCondition::unreadable: return db + " cannot be read" + detail;
  }
  return "";
}

/// Notes on the maintenance program's own tables: the lists do without them, but an
/// import then keeps less of what it knew.
void own_table_findings(const BoardReading& reading, const BaseSurvey& survey, std::size_t line, Findings& findings) {
  // Everything here is a note, never a warning or an error, since the lists are made without these
  // tables. Each table gets one note at most: absent, damaged or, for file_origins, with stale
  // rows.
  const auto note = [&](const std::string& text) {
    findings.push_back({reading.settings_file, line, Severity::note, text});
  };
  const std::string origins = "file_origins, filebase's record of its imports (what each file's sources said, "
                              "what 'filebase set' changed, each file's directory)";
  if (!survey.origins.present) {
    note("the file base has no table " + origins +
         ": the lists do not need it; the next filebase command that writes makes it, and the first import "
         "after that keeps each description and date that differs from its source as set");
  } else if (!survey.origins.damage.empty()) {
    note("the file base's table " + origins + ", is damaged (" + survey.origins.damage +
         "): the lists do not need it; the next filebase command that writes mends it, or makes it anew when "
         "it has no primary key file_id");
  } else if (survey.stale_origins > 0) {
    note(count_of(survey.stale_origins, "row", "rows") + " of file_origins belong to no file (another program "
         "removed or renamed " + (survey.stale_origins == 1 ? "its file" : "their files") +
         "): the imports pass over them, and the next 'filebase prune' removes them");
  }
  const std::string warnings = "import_warnings, filebase's memory of its imports' warnings";
  if (!survey.warnings.present) {
    note("the file base has no table " + warnings + ": the next filebase command that writes makes it; until "
         "then 'import --quiet' tells every warning again");
  } else if (!survey.warnings.damage.empty()) {
    note("the file base's table " + warnings + ", is damaged (" + survey.warnings.damage +
         "): the next filebase command that writes makes it anew; until then 'import --quiet' tells every "
         "warning again");
  }
}

}  // namespace

bool check_file_base(const BoardReading& reading, const BaseSurvey& survey, Findings& findings) {
  const std::size_t base_line = reading.line_of("FILESBASE");
  if (survey.condition != BaseCondition::usable) {
    // A missing directory is told with the paths already.
    if (survey.condition != BaseCondition::no_database || directory_exists(survey.database_path)) {
      findings.push_back({reading.settings_file, base_line, Severity::error,
                          state_text(survey) + ": the list generator stops with \"can't open file base\""});
    }
    // False also when nothing was added above, so the caller cannot take an empty list of findings
    // for a readable base.
    return false;
  }
  if (!survey.has_area_index) {
    findings.push_back({reading.settings_file, base_line, Severity::warning,
                        "the file base has no index on (area, id): each area's listing reads the whole table; "
                        "any filebase command that writes puts it back"});
  }
  own_table_findings(reading, survey, base_line, findings);
  // Still true: the result speaks of the base alone, and without a sound area file there are no
  // blocks to compare with.
  if (!reading.area_file_ok) return true;

  // The blocks of each number: the first listed one speaks for the area.
  const std::string area_file = area_file_name(reading);
  const AreaFileReport& report = reading.areas;
  struct Block {
    const AreaRecord* area = nullptr;
    std::size_t line = 0;
    bool own_flags = false;  // its FLAGS line is in the block
  };
  std::map<std::int32_t, Block> listed;
  std::map<std::int32_t, Block> hidden;
  for (std::size_t i = 0; i < report.areas.size(); ++i) {
    // The two vectors run in parallel: areas[i] is the record that blocks[i] made.
    const AreaBlockNote& note = report.blocks.at(i);
    const Block block{&report.areas[i], note.begin_line,
                      note.value_line[static_cast<std::size_t>(AreaValue::flags)] >= note.begin_line};
    (report.areas[i].listed == 1 ? listed : hidden).emplace(report.areas[i].number, block);
  }

  // The survey has an entry only for areas that hold at least one file, so a block whose area is
  // empty gets no finding here.
  for (const AreaSurvey& area : survey.areas) {
    const auto it = listed.find(area.area);
    if (it == listed.end()) {
      const auto not_listed = hidden.find(area.area);
      if (not_listed == hidden.end()) {
        findings.push_back({area_file, 0, Severity::warning,
                            "area " + std::to_string(area.area) + " of the file base holds " +
                                count_of(area.files, "file", "files") + " but has no block here: " +
                                (area.files == 1 ? "it is" : "they are") + " never listed"});
      } else if (not_listed->second.own_flags) {
        findings.push_back({area_file, not_listed->second.line, Severity::note,
                            area_label(*not_listed->second.area) + " is not listed (FLAGS bit 512): its " +
                                count_of(area.files, "file stays", "files stay") + " out of the lists"});
      }
      continue;
    }
    const Block& block = it->second;
    const std::string label = area_label(*block.area) + ": ";
    // A count of 0 adds nothing. The label puts the area first, as in "area 4 SYSOP: 3 hidden
    // files ...", and the count chooses between the two wordings.
    const auto add = [&](Severity severity, std::int64_t count, std::string_view one, std::string_view many) {
      if (count > 0) findings.push_back({area_file, block.line, severity, label + count_of(count, one, many)});
    };
    add(Severity::note, area.hidden, "hidden file (listable 0) stays out of the lists",
        "hidden files (listable 0) stay out of the lists");
    // This count and those below cover listable files only, since the survey leaves a hidden file
    // after counting it as hidden. One file can appear in several of them, for instance with a
    // long name and a negative size.
    add(Severity::warning, area.long_names, "file name is longer than the list's 35 characters and is cut",
        "file names are longer than the list's 35 characters and are cut");
    add(Severity::warning, area.long_descriptions, "description is longer than the list's 4,095 bytes and is cut",
        "descriptions are longer than the list's 4,095 bytes and are cut");
    add(Severity::warning, area.negative_sizes, "file has a size below 0, which shows and counts as 0",
        "files have a size below 0, which shows and counts as 0");
    add(Severity::warning, area.invalid_dates, "file date is not a calendar date and shows as 00/00/1980",
        "file dates are not calendar dates and show as 00/00/1980");
    add(Severity::warning, area.future_uploads, "file is uploaded in the future: it stays in the new-files list until then",
        "files are uploaded in the future: they stay in the new-files list until then");
  }
  return true;
}
