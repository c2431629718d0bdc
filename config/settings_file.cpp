// The settings file: keyword lines, read with a read size of 80.
//
// Every keyword but NODESC, WEBLINK and WEBTITLE takes the line's value word (upper
// case, one word; later words are ignored). A keyword that is not in the table, a
// keyword that needs a value word but has none, and a DESCLAYOUT whose value is neither
// FLOW nor KEEP, print "\nuknown keyword in configfile-line" and change nothing.
// NODESC, WEBLINK and WEBTITLE take the rest of the line in the case of the file
// (NODESC cut to the width of its field; the others only by the length of a read).
// The last line of a keyword wins. FILESBASE must be set at the end.
#include "config/settings_file.h"

#include <cstdint>
#include <optional>

#include "config/keyword_line.h"
#include "platform/text_reader.h"

namespace {

/// The settings keywords, in the order of kSettingsKeywords.
enum class SettingsKeyword : std::uint8_t {
  files_base,
  files_config,
  all_files,
  new_files,
  inf_files,
  area_header,
  area_footer,
  no_desc,
  header,
  footer,
  new_days,
  web_files,
  web_header,
  web_footer,
  web_code_page,
  desc_layout,
  all_files_zip,
  new_files_zip,
  new_header,
  new_footer,
  web_link,
  web_page_files,
  web_title,
};

constexpr std::string_view keyword_text(SettingsKeyword keyword) {
  return kSettingsKeywords[static_cast<std::size_t>(keyword)];
}
static_assert(keyword_text(SettingsKeyword::files_base) == "FILESBASE");
static_assert(keyword_text(SettingsKeyword::no_desc) == "NODESC");
static_assert(keyword_text(SettingsKeyword::new_days) == "NEWDAYS");
static_assert(keyword_text(SettingsKeyword::web_files) == "WEBFILES");
static_assert(keyword_text(SettingsKeyword::desc_layout) == "DESCLAYOUT");
static_assert(keyword_text(SettingsKeyword::all_files_zip) == "ALLFILESZIP");
static_assert(keyword_text(SettingsKeyword::new_files_zip) == "NEWFILESZIP");
static_assert(keyword_text(SettingsKeyword::new_header) == "NEWHEADER");
static_assert(keyword_text(SettingsKeyword::new_footer) == "NEWFOOTER");
static_assert(keyword_text(SettingsKeyword::web_link) == "WEBLINK");
static_assert(keyword_text(SettingsKeyword::web_title) == "WEBTITLE");
static_assert(static_cast<std::size_t>(SettingsKeyword::web_title) + 1 == kSettingsKeywords.size());

static_assert(kDescLayoutValues[static_cast<std::size_t>(DescLayout::flow)] == "FLOW");
static_assert(kDescLayoutValues[static_cast<std::size_t>(DescLayout::keep)] == "KEEP");

// A value word holds at most read size - 1 characters; with the backslash that
// FILESBASE may get it still fits a path field.
static_assert(kSettingsReadSize <= kMaxPathLength);

constexpr const char* kStartMessage = "\nparsing config-file ... ";
constexpr const char* kCannotOpenMessage = "can't open config-file : ";
constexpr const char* kUnknownKeywordMessage = "\nuknown keyword in configfile-line";
constexpr const char* kNoFilesBaseMessage = "\nFILESBASE-Statement not configured";
constexpr char kBackslash = '\\';

/// The text field that a keyword with a value word sets; none for NEWDAYS, DESCLAYOUT
/// and the keywords that take the rest of the line.
std::string* path_field(RunSettings& settings, SettingsKeyword keyword) {
  switch (keyword) {
    case SettingsKeyword::files_base: return &settings.files_base;
    case SettingsKeyword::files_config: return &settings.area_file_path;
    case SettingsKeyword::all_files: return &settings.all_files;
    case SettingsKeyword::new_files: return &settings.new_files;
    case SettingsKeyword::inf_files: return &settings.inf_files;
    case SettingsKeyword::area_header: return &settings.area_header;
    case SettingsKeyword::area_footer: return &settings.area_footer;
    case SettingsKeyword::header: return &settings.header;
    case SettingsKeyword::footer: return &settings.footer;
    case SettingsKeyword::web_files: return &settings.web_files;
    case SettingsKeyword::web_header: return &settings.web_header;
    case SettingsKeyword::web_footer: return &settings.web_footer;
    case SettingsKeyword::web_code_page: return &settings.web_code_page;
    case SettingsKeyword::all_files_zip: return &settings.all_files_zip;
    case SettingsKeyword::new_files_zip: return &settings.new_files_zip;
    case SettingsKeyword::new_header: return &settings.new_header;
    case SettingsKeyword::new_footer: return &settings.new_footer;
    case SettingsKeyword::web_page_files: return &settings.web_page_files;
    case SettingsKeyword::no_desc:
    case SettingsKeyword::web_link:
    case SettingsKeyword::web_title:
    case SettingsKeyword::new_days:
    case SettingsKeyword::desc_layout: return nullptr;
  }
  return nullptr;
}

/// Applies one line whose keyword is in the table. False when the line is not
/// usable (a keyword that needs a value word has none, or DESCLAYOUT a value it does
/// not know); then nothing changes.
bool apply_line(const KeywordLine& line, SettingsKeyword keyword, RunSettings& settings) {
  if (keyword == SettingsKeyword::no_desc) {
    std::string text = words_from(line.verbatim_text, 2);
    if (text.size() > kMaxNoDescLength) {
      text.resize(kMaxNoDescLength);
    }
    settings.no_desc = std::move(text);
    return true;
  }
  if (keyword == SettingsKeyword::web_link) {
    settings.web_link = words_from(line.verbatim_text, 2);
    return true;
  }
  if (keyword == SettingsKeyword::web_title) {
    settings.web_title = words_from(line.verbatim_text, 2);
    return true;
  }
  if (!line.value_word) {
    return false;
  }
  const std::string& value = *line.value_word;
  if (keyword == SettingsKeyword::new_days) {
    settings.new_days = read_number(value);
    return true;
  }
  if (keyword == SettingsKeyword::desc_layout) {
    const int layout = lookup_keyword(value, kDescLayoutValues);
    if (layout < 0) return false;
    settings.desc_layout = static_cast<DescLayout>(layout);
    return true;
  }
  std::string* field = path_field(settings, keyword);
  *field = value;
  if (keyword == SettingsKeyword::files_base && field->back() != kBackslash) {
    field->push_back(kBackslash);
  }
  return true;
}

/// The report's note of a line: what the line's keyword left unused or cut.
SettingsLineNote note_line(KeywordLine line, int index, bool applied) {
  SettingsLineNote note;
  note.keyword_index = index;
  note.applied = applied;
  const auto keyword = static_cast<SettingsKeyword>(index);
  if (index >= 0 && keyword == SettingsKeyword::no_desc) {
    note.cut = words_from(line.verbatim_text, 2).size() > kMaxNoDescLength;
  } else if (index >= 0 && (keyword == SettingsKeyword::web_link || keyword == SettingsKeyword::web_title)) {
    // The whole rest of the line is the text: nothing is left unused.
  } else if (index >= 0) {
    note.unused_words = words_from(line.verbatim_text, 3);
  }
  note.line = std::move(line);
  return note;
}

}  // namespace

StepOutcome read_settings_file(const std::string& path, RunSettings& settings, std::ostream& console,
                               SettingsReport* report) {
  console << kStartMessage;
  std::optional<platform::TextReader> file = platform::TextReader::open(path);
  if (!file) {
    console << kCannotOpenMessage << path << "\n";
    return StepOutcome::failed;
  }
  if (report != nullptr) report->opened = true;

  // Read into a copy: a file that fails the FILESBASE check leaves nothing behind.
  RunSettings result = settings;
  while (std::optional<KeywordLine> line = read_keyword_line(*file, kSettingsReadSize)) {
    const int index = lookup_keyword(line->keyword, kSettingsKeywords);
    const bool applied = index >= 0 && apply_line(*line, static_cast<SettingsKeyword>(index), result);
    if (!applied) {
      console << kUnknownKeywordMessage;
    }
    if (report != nullptr) report->lines.push_back(note_line(std::move(*line), index, applied));
  }
  file.reset();
  if (report != nullptr) report->settings = result;

  if (result.files_base.empty()) {
    console << kNoFilesBaseMessage;
    return StepOutcome::failed;
  }
  settings = std::move(result);
  console << "\n";
  return StepOutcome::ok;
}
