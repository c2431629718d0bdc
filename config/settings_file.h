#pragma once
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/keyword_line.h"
#include "config/run_settings.h"
#include "core/step_outcome.h"

/// The settings file is read with this read size: at most 79 characters a read.
inline constexpr std::size_t kSettingsReadSize = 80;

/// The keywords of the settings file; a keyword's index is its position. The web
/// site's keywords come after the board's own, then those of the lists' layout, then
/// the lists' ZIP copies and the new-files list's own templates, then the web site's later
/// ones.
inline constexpr std::array<std::string_view, 23> kSettingsKeywords = {
    "FILESBASE", "FILESCONFIG", "ALLFILES", "NEWFILES", "INFFILES", "AREAHEADER",
    "AREAFOOTER", "NODESC", "HEADER", "FOOTER", "NEWDAYS",
    "WEBFILES", "WEBHEADER", "WEBFOOTER", "WEBCODEPAGE",
    "DESCLAYOUT",
    "ALLFILESZIP", "NEWFILESZIP",
    "NEWHEADER", "NEWFOOTER",
    "WEBLINK", "WEBPAGEFILES", "WEBTITLE",
};

/// The values of DESCLAYOUT, in the order of DescLayout (config/run_settings.h).
inline constexpr std::array<std::string_view, 2> kDescLayoutValues = {"FLOW", "KEEP"};

/// One keyword line as read_settings_file took it.
struct SettingsLineNote {
  KeywordLine line;
  int keyword_index = -1;    // in kSettingsKeywords; -1: not in the table
  bool applied = false;      // false: the line changed nothing ("uknown keyword" printed):
                             // no keyword, no value word, or a value the keyword does not know
  std::string unused_words;  // the words after the value word, which the keyword ignores
  bool cut = false;          // the text was longer than its setting holds and was cut
};

/// What read_settings_file met, for a caller that asks for it (the settings check).
struct SettingsReport {
  bool opened = false;
  std::vector<SettingsLineNote> lines;  // every keyword line, in file order
  RunSettings settings;                 // as the file left them, FILESBASE set or not
};

/// Reads the settings file at `path` into `settings`, printing its progress and error
/// messages on `console`. ok only when the file was read and FILESBASE is set. With a
/// `report`, also tells it what the reading met; nothing else changes then.
StepOutcome read_settings_file(const std::string& path, RunSettings& settings, std::ostream& console,
                               SettingsReport* report = nullptr);
