#pragma once
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_list.h"
#include "config/keyword_line.h"
#include "core/step_outcome.h"

/// The area definition file is read with this read size: at most 1023 characters a read.
inline constexpr std::size_t kAreaReadSize = 1024;

/// The keywords of the area definition file; a keyword's index is its position.
inline constexpr std::array<std::string_view, 23> kAreaKeywords = {
    "AREABEGIN", "NAME",    "NUMBER",  "AGE",      "DESC",    "SEC1",   "SEC2",
    "FLAGS",     "FLAGS2",  "WSEC1",   "WSEC2",    "WFLAGS1", "WFLAGS2", "SSEC1",
    "SSEC2",     "SFLAGS1", "SFLAGS2", "PASSWORD", "MAXAGE",  "DLPATH",  "ULPATH",
    "COSTPERK",  "AREAEND",
};

/// One keyword line as read_area_file took it.
struct AreaLineNote {
  KeywordLine line;
  int keyword_index = -1;    // in kAreaKeywords; -1: not in the table (ignored)
  bool changed_nothing = false;  // NAME, NUMBER or FLAGS without a value word
  std::string unused_words;  // NAME, NUMBER, FLAGS: the words after the value word
  bool cut = false;          // NAME or DESC longer than its field, and cut
};

/// The four values that each block takes from the pending record.
enum class AreaValue { name, number, description, flags };
inline constexpr std::size_t kAreaValueCount = 4;

/// One block, from its AREABEGIN line on.
struct AreaBlockNote {
  std::size_t begin_line = 0;
  std::size_t end_line = 0;  // 0: still open at the end of the file, and dropped
  /// The line that set each value the block took, by AreaValue; 0 when no line had
  /// set it (the value before any line). A line before begin_line means the block
  /// inherited the value.
  std::array<std::size_t, kAreaValueCount> value_line{};
};

/// What read_area_file met, for a caller that asks for it (the settings check).
struct AreaFileReport {
  bool opened = false;
  std::vector<AreaLineNote> lines;    // every keyword line read, in file order
  std::vector<AreaBlockNote> blocks;  // completed blocks in order, then one left open
  AreaList areas;                     // one record per completed block, also after an error
  /// The line of the AREABEGIN inside a block or of the stray AREAEND that stopped
  /// the reading (its last note); 0 when the file was read to its end.
  std::size_t error_line = 0;
};

/// Reads the area definition file at `path` and appends one record per completed
/// block to `areas`, printing progress and error messages on `console`. With a
/// `report`, also tells it what the reading met; nothing else changes then.
StepOutcome read_area_file(const std::string& path, AreaList& areas, std::ostream& console,
                           AreaFileReport* report = nullptr);
