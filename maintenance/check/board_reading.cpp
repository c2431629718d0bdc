/*
 * Runs the readers of the settings file and of the area file in turn, the second on the path that
 * the first one found, and looks up in the kept line notes where a keyword got its value.
 */
#include "maintenance/check/board_reading.h"

#include <sstream>

std::size_t BoardReading::line_of(std::string_view keyword) const {
  std::size_t line = 0;
  for (const SettingsLineNote& note : settings.lines) {
    if (note.applied && note.line.keyword == keyword) line = note.line.line_number;
  }
  return line;
}

std::string BoardReading::written_value(std::string_view keyword) const {
  std::string value;
  for (const SettingsLineNote& note : settings.lines) {
    if (note.applied && note.line.keyword == keyword) {
      const std::string rest = words_from(note.line.verbatim_text, 2);
      // Where no blank follows, find gives npos and substr keeps the whole rest.
      value = rest.substr(0, rest.find(' '));
    }
  }
  return value;
}

BoardReading read_board(const std::string& settings_file) {
  BoardReading reading;
  reading.settings_file = settings_file;
  std::ostringstream discarded;
  RunSettings settings;
  settings.settings_file_path = settings_file;
  settings.area_file_path = kDefaultAreaFilePath;
  reading.settings.settings = settings;
  reading.settings_ok = read_settings_file(settings_file, settings, discarded, &reading.settings) == StepOutcome::ok;
  // Both area flags stay false on this way out, which tells an area file that was not tried from
  // one that was tried and failed.
  if (!reading.settings.opened) return reading;
  // Also without FILESBASE, where the list generator would stop, so that one check
  // finds the mistakes of both files.
  reading.area_file_read = true;
  AreaList areas;
  reading.area_file_ok =
      read_area_file(reading.run_settings().area_file_path, areas, discarded, &reading.areas) == StepOutcome::ok;
  return reading;
}
