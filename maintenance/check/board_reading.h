#pragma once
// What the list generator's own readers made of a board's settings file and area
// definition file, with their reports: the ground on which every check stands.
#include <cstddef>
#include <string>
#include <string_view>

#include "config/area_file.h"
#include "config/settings_file.h"

struct BoardReading {
  std::string settings_file;  // as the command line names it
  bool settings_ok = false;   // read_settings_file would let the run go on
  SettingsReport settings;
  bool area_file_read = false;  // tried: the settings file could be read
  bool area_file_ok = false;    // read_area_file would let the run go on
  AreaFileReport areas;

  /// The settings as the file left them.
  const RunSettings& run_settings() const { return settings.settings; }
  /// The line whose value a keyword of the settings file has: the last line that
  /// set it; 0 when no line did.
  std::size_t line_of(std::string_view keyword) const;
  /// The value word of that line as written, or "" when none.
  std::string written_value(std::string_view keyword) const;
};

/// Reads the settings file and the area definition file it names, as the list
/// generator does; their console messages are discarded.
BoardReading read_board(const std::string& settings_file);
