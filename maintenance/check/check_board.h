#pragma once
// The settings check of a board: reads the settings file, the area definition file,
// the templates and the file base as the list generator would, and tells every
// mistake it finds, then what each list would hold.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "maintenance/check/finding.h"

struct BoardCheck {
  Findings findings;                 // sorted by file and line
  std::vector<std::string> summary;  // what each list would hold, one line each
};

/// `now`: the time of the check, seconds since 1970-01-01 UTC; it stands for the start
/// of a run of the list generator. `wait`: how long to wait for a base that another
/// program holds, while the base is looked over.
BoardCheck check_board(const std::string& settings_file, std::int64_t now,
                       std::chrono::milliseconds wait = std::chrono::seconds(10));
