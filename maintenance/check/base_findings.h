#pragma once
// The findings about the file base: its state (missing, not a base, a foreign table,
// a hot journal, no index) and, per area, what the lists will make of its files.
#include <cstdint>

#include "maintenance/check/base_survey.h"
#include "maintenance/check/board_reading.h"
#include "maintenance/check/finding.h"

/// True when the list generator can read the base.
bool check_file_base(const BoardReading& reading, const BaseSurvey& survey, Findings& findings);
