/*
 * Puts the parts of the check in order and shares one wait among them. The files are read first,
 * then the findings on lines and paths are gathered, then the base is surveyed; only when the
 * settings, the area file and the base are all good does `summarize` open the base through the
 * FSYS functions and work out what the lists hold. That step also yields the names of the web
 * pages, so the check of the pages comes after it. The findings are sorted last, once every step
 * has added its own.
 */
#include "maintenance/check/check_board.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "config/web_page_names.h"
#include "filebase/file_base_access.h"
#include "filebase/fsys.h"
#include "lists/new_files_cutoff.h"
#include "maintenance/check/area_findings.h"
#include "maintenance/check/base_findings.h"
#include "maintenance/check/base_survey.h"
#include "maintenance/check/board_reading.h"
#include "maintenance/check/list_summary.h"
#include "maintenance/check/path_findings.h"
#include "maintenance/check/settings_findings.h"
#include "platform/text_reader.h"

namespace {

constexpr const char* kNoList = "no list is written: the list generator stops before it writes one";

// One area keeps its full label, as in "; no files in area 5 UPLOADS". With several, the heading
// already says "areas", so substr(5) takes the five characters of "area " off each label.
std::string without_files(const ListSummary& summary) {
  if (summary.listed_without_files.empty()) return "";
  std::string text = summary.listed_without_files.size() == 1 ? "; no files in " : "; no files in areas ";
  for (std::size_t i = 0; i < summary.listed_without_files.size(); ++i) {
    const std::string label = area_label(*summary.listed_without_files[i]);
    text += (i == 0 ? "" : ", ") + (summary.listed_without_files.size() == 1 ? label : label.substr(5));
  }
  return text;
}

/// The names of the pages that the web site writes: the index, the search page, the
/// new files' pages (`new_files` of them) and, for the listed areas with files (each
/// number once), their pages and the pages' search indexes.
std::vector<std::string> web_page_names(const RunSettings& settings, const ListSummary& every_file,
                                        std::int64_t new_files) {
  // Where the setting does not parse as a page size, the default size is used, so the names can
  // still be worked out.
  const std::size_t per_page = parse_page_files(settings.web_page_files).value_or(kDefaultPageFiles);
  std::vector<std::string> names = {kIndexPageName, kSearchPageName};
  for (std::size_t page = 1; page <= page_count(new_files, per_page); ++page) {
    names.push_back(new_page_name(page));
  }
  std::vector<std::int32_t> numbers;
  for (std::size_t i = 0; i < every_file.listed_with_files.size(); ++i) {
    const std::int32_t number = every_file.listed_with_files[i]->number;
    // Two blocks may have the same number, and page names are made from the number alone; without
    // this check the same names would be entered twice.
    if (std::find(numbers.begin(), numbers.end(), number) != numbers.end()) continue;
    numbers.push_back(number);
    for (std::size_t page = 1; page <= page_count(every_file.listed_file_counts[i], per_page); ++page) {
      names.push_back(area_page_name(number, page));
      names.push_back(index_script_name(area_page_name(number, page)));
    }
  }
  return names;
}

/// The lines that say what each list holds, when the base can be read; and the names
/// of the pages that the web site writes into `web_pages`. `wait`: what is left of the
/// wait for writers that hold the base.
void summarize(const BoardReading& reading, std::int64_t now, std::chrono::milliseconds wait, BoardCheck& check,
               std::vector<std::string>& web_pages) {
  const RunSettings& settings = reading.run_settings();
  if (FSYSINIT() != 0) {
    check.findings.push_back({reading.settings_file, 0, Severity::error, "the file-base library cannot start"});
    check.summary.push_back(kNoList);
    return;
  }
  // The survey's waiting has already been subtracted, so the rest can be below 0; it then counts
  // as no wait. The upper bound keeps the value within the int that the call takes.
  FSYSSETWAIT(static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(wait.count(), 0, INT_MAX)));
  FsysFileBase base;
  if (const int result = base.open(settings.files_base); result != 0) {
    check.findings.push_back({reading.settings_file, reading.line_of("FILESBASE"), Severity::error,
                              "the file base cannot be opened (SQLite result " + std::to_string(result) +
                                  "): the list generator stops with \"can't open file base\""});
    check.summary.push_back(kNoList);
    // FSYSINIT has succeeded by now, so this way out needs its FSYSDEINIT; the one above, where it
    // failed, does not.
    FSYSDEINIT();
    return;
  }
  // One walk for what the run reads: every file where the all-files list or the web
  // site takes them, the new ones told apart where there is a new-files list or a site.
  const bool every_file = !settings.all_files.empty() || !settings.web_files.empty();
  std::optional<std::uint32_t> cutoff;
  if (!settings.new_files.empty() || !settings.web_files.empty()) {
    cutoff = new_files_cutoff(static_cast<std::uint32_t>(now), settings.new_days);
  }
  std::optional<ListSummaries> lists;
  // `lists` stays empty only when there is neither a list nor a web site. The uses of `lists`
  // below stand behind the same settings, so `every_file` is read only when the walk took every
  // file, and `new_files` only when there was a cut-off.
  if (every_file || cutoff) lists = summarize_lists(reading.areas.areas, base, every_file, cutoff);
  const bool read_ok = !lists || lists->read_ok;
  if (!settings.all_files.empty()) {
    check.summary.push_back(summary_line("all-files list", settings.all_files, lists->every_file) +
                            without_files(lists->every_file));
  } else {
    check.summary.push_back("no all-files list (no ALLFILES)");
  }
  if (!settings.new_files.empty()) {
    check.summary.push_back(summary_line("new-files list", settings.new_files, lists->new_files) + ", NEWDAYS " +
                            std::to_string(settings.new_days));
  } else {
    check.summary.push_back("no new-files list (no NEWFILES)");
  }
  if (!settings.web_files.empty()) web_pages = web_page_names(settings, lists->every_file, lists->new_files.files);
  // The summary lines stay in place after a failed read; the finding tells that the run would
  // stop.
  if (!read_ok) {
    check.findings.push_back({reading.settings_file, reading.line_of("FILESBASE"), Severity::error,
                              "the file base failed while it was read: the list generator stops with "
                              "\"can't read file base\""});
  }
  base.close();
  FSYSDEINIT();
}

}  // namespace

// Findings are gathered even when an early step fails, so one check can report mistakes in several
// files; only a settings file that cannot be opened ends it at once.
BoardCheck check_board(const std::string& settings_file, std::int64_t now, std::chrono::milliseconds wait) {
  BoardCheck check;
  const BoardReading reading = read_board(settings_file);
  if (!reading.settings.opened) {
    platform::TextReader::OpenFailure failure = platform::TextReader::OpenFailure::other;
    // Opened again only to learn why it failed; the result is dropped. Should this attempt
    // succeed, `failure` keeps the value `other` and the text falls back to "it cannot be opened".
    platform::TextReader::open(settings_file, &failure);
    std::string why;
    switch (failure) {
      case platform::TextReader::OpenFailure::missing: why = "there is no such file"; break;
      case platform::TextReader::OpenFailure::not_permitted: why = "reading it is not permitted"; break;
      case platform::TextReader::OpenFailure::not_a_text_file: why = "it is not a regular file"; break;
      case platform::TextReader::OpenFailure::refused_link: why = refused_link_words(settings_file); break;
      case platform::TextReader::OpenFailure::other: break;
    }
    if (why.empty()) why = "it cannot be opened";
    check.findings.push_back({settings_file, 0, Severity::error,
                              "cannot be read: " + why + ": the list generator stops with \"can't open config-file\""});
    check.summary.push_back(kNoList);
    return check;
  }

  check_settings_lines(reading, now, check.findings);
  check_setting_paths(reading, check.findings);
  check_area_lines(reading, check.findings);
  bool base_ok = false;
  if (!reading.run_settings().files_base.empty()) {
    const BaseSurvey survey = survey_file_base(reading.run_settings().files_base, now, wait);
    // With a wait of 2000 ms of which the survey used 500, the summary has 1500 left.
    wait -= survey.waited;  // one wait for the survey and the summary together
    base_ok = check_file_base(reading, survey, check.findings);
  }
  // These three names do not depend on what the base holds, so they are checked even when it
  // cannot be read. `summarize` replaces them with the full set where there is a web site.
  std::vector<std::string> web_pages = {kIndexPageName, new_page_name(1), kSearchPageName};
  if (reading.settings_ok && reading.area_file_ok && base_ok) {
    summarize(reading, now, wait, check, web_pages);
  } else {
    check.summary.push_back(kNoList);
  }
  check_web_pages(reading, web_pages, check.findings);
  sort_findings(check.findings);
  return check;
}
