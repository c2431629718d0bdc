// Fuzz target: read_settings_file on a settings file with the input as its content.
// The settings and the console text are compared with a plain model of the settings
// rules built on the reading model:
//  - every keyword but NODESC, WEBLINK and WEBTITLE takes the line's second upper-case
//    word; FILESBASE gets a backslash appended unless it ends with one; NEWDAYS is read
//    as a number;
//  - NODESC takes the words of the line after the keyword in the file's case, joined by
//    single blanks and cut to 59 characters; WEBLINK and WEBTITLE the same, uncut;
//  - DESCLAYOUT takes FLOW or KEEP;
//  - a keyword not in the table, one without the value word it needs, or DESCLAYOUT
//    with another value, prints "\nuknown keyword in configfile-line" and changes
//    nothing;
//  - without FILESBASE the run stops with "\nFILESBASE-Statement not configured" and
//    nothing read is kept; otherwise a line end ends the console text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "config/keyword_line.h"
#include "config/run_settings.h"
#include "config/settings_file.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reading_model.h"
#include "fuzz/scratch_file.h"

namespace {

struct Expected {
  RunSettings settings;
  std::string console;
  StepOutcome outcome = StepOutcome::ok;
};

Expected model(std::string_view bytes, const RunSettings& start) {
  Expected expected{start, "\nparsing config-file ... ", StepOutcome::ok};
  RunSettings& s = expected.settings;
  for (const fuzz::ModelLine& line : fuzz::model_lines(bytes, kSettingsReadSize)) {
    const std::vector<std::string> words = fuzz::model_words(line.upper);
    int index = -1;
    for (std::size_t i = 0; i < kSettingsKeywords.size(); ++i) {
      if (kSettingsKeywords[i] == words[0]) index = static_cast<int>(i);
    }
    if (index == 7) {  // NODESC
      s.no_desc = fuzz::model_words_from(line.verbatim, 2).substr(0, kMaxNoDescLength);
      continue;
    }
    if (index == 20 || index == 22) {  // WEBLINK, WEBTITLE
      (index == 20 ? s.web_link : s.web_title) = fuzz::model_words_from(line.verbatim, 2);
      continue;
    }
    const bool known_layout = words.size() >= 2 && (words[1] == "FLOW" || words[1] == "KEEP");
    if (index < 0 || words.size() < 2 || (index == 15 && !known_layout)) {
      expected.console += "\nuknown keyword in configfile-line";
      continue;
    }
    const std::string& value = words[1];
    switch (index) {
      case 0: s.files_base = value.back() == '\\' ? value : value + '\\'; break;
      case 1: s.area_file_path = value; break;
      case 2: s.all_files = value; break;
      case 3: s.new_files = value; break;
      case 4: s.inf_files = value; break;
      case 5: s.area_header = value; break;
      case 6: s.area_footer = value; break;
      case 8: s.header = value; break;
      case 9: s.footer = value; break;
      case 10: s.new_days = fuzz::model_number(value); break;
      case 11: s.web_files = value; break;
      case 12: s.web_header = value; break;
      case 13: s.web_footer = value; break;
      case 14: s.web_code_page = value; break;
      case 15: s.desc_layout = value == "KEEP" ? DescLayout::keep : DescLayout::flow; break;
      case 16: s.all_files_zip = value; break;
      case 17: s.new_files_zip = value; break;
      case 18: s.new_header = value; break;
      case 19: s.new_footer = value; break;
      case 21: s.web_page_files = value; break;
      default: break;
    }
  }
  if (s.files_base.empty()) {
    expected.console += "\nFILESBASE-Statement not configured";
    expected.outcome = StepOutcome::failed;
    expected.settings = start;
  } else {
    expected.console += "\n";
  }
  return expected;
}

void check_same(const RunSettings& actual, const RunSettings& expected) {
  FUZZ_CHECK_TEXT(actual.settings_file_path, expected.settings_file_path);
  FUZZ_CHECK_TEXT(actual.files_base, expected.files_base);
  FUZZ_CHECK_TEXT(actual.area_file_path, expected.area_file_path);
  FUZZ_CHECK_TEXT(actual.all_files, expected.all_files);
  FUZZ_CHECK_TEXT(actual.new_files, expected.new_files);
  FUZZ_CHECK_TEXT(actual.inf_files, expected.inf_files);
  FUZZ_CHECK_TEXT(actual.header, expected.header);
  FUZZ_CHECK_TEXT(actual.footer, expected.footer);
  FUZZ_CHECK_TEXT(actual.area_header, expected.area_header);
  FUZZ_CHECK_TEXT(actual.area_footer, expected.area_footer);
  FUZZ_CHECK_TEXT(actual.no_desc, expected.no_desc);
  FUZZ_CHECK(actual.new_days == expected.new_days);
  FUZZ_CHECK_TEXT(actual.web_files, expected.web_files);
  FUZZ_CHECK_TEXT(actual.web_header, expected.web_header);
  FUZZ_CHECK_TEXT(actual.web_footer, expected.web_footer);
  FUZZ_CHECK_TEXT(actual.web_code_page, expected.web_code_page);
  FUZZ_CHECK(actual.desc_layout == expected.desc_layout);
  FUZZ_CHECK_TEXT(actual.all_files_zip, expected.all_files_zip);
  FUZZ_CHECK_TEXT(actual.new_files_zip, expected.new_files_zip);
  FUZZ_CHECK_TEXT(actual.new_header, expected.new_header);
  FUZZ_CHECK_TEXT(actual.new_footer, expected.new_footer);
  FUZZ_CHECK_TEXT(actual.web_link, expected.web_link);
  FUZZ_CHECK_TEXT(actual.web_page_files, expected.web_page_files);
  FUZZ_CHECK_TEXT(actual.web_title, expected.web_title);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::scratch_file().write(data, size);

  RunSettings settings;
  settings.settings_file_path = path;
  settings.area_file_path = kDefaultAreaFilePath;
  const Expected expected = model(std::string_view(reinterpret_cast<const char*>(data), size), settings);

  // Read with a report, which must change nothing of the reading.
  std::ostringstream console;
  SettingsReport report;
  const StepOutcome outcome = read_settings_file(path, settings, console, &report);
  FUZZ_CHECK(outcome == expected.outcome);
  FUZZ_CHECK_TEXT(console.str(), expected.console);
  check_same(settings, expected.settings);
  if (outcome == StepOutcome::ok) check_same(report.settings, settings);
  // The data model's widths hold whatever the file holds.
  for (const std::string* field : {&settings.files_base, &settings.area_file_path, &settings.all_files,
                                   &settings.new_files, &settings.inf_files, &settings.header,
                                   &settings.footer, &settings.area_header, &settings.area_footer,
                                   &settings.web_files, &settings.web_header, &settings.web_footer,
                                   &settings.web_code_page, &settings.all_files_zip, &settings.new_files_zip,
                                   &settings.new_header, &settings.new_footer, &settings.web_page_files,
                                   &settings.web_link, &settings.web_title}) {
    FUZZ_CHECK(field->size() <= kMaxPathLength);
  }
  FUZZ_CHECK(settings.no_desc.size() <= kMaxNoDescLength);
  return 0;
}
