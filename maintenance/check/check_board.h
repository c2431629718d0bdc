#pragma once
// The settings check of a board: reads the settings file, the area definition file,
// the templates and the file base as the list generator would, and tells every
// mistake it finds, then what each list would hold.
#include <cstdint>
#include <string>
#include <vector>

#include "maintenance/check/finding.h"

struct BoardCheck {
  Findings findings;                 // sorted by file and line
  std::vector<std::string> summary;  // what each list would hold, one line each
};

/// `now`: the time of the check, seconds since 1970-01-01 UTC; it stands for the start
/// of a run of the list generator.
BoardCheck check_board(const std::string& settings_file, std::int64_t now);
