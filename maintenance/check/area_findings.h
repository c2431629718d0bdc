#pragma once
// The findings about the area definition file: keywords hidden by a tab or a
// byte-order mark, blocks that take a value from an earlier line, numbers given to
// two blocks, names and descriptions that are cut, blocks left open or out of order,
// and an area list without any listed area.
#include "maintenance/check/board_reading.h"
#include "maintenance/check/finding.h"

/// The area file as the settings name it.
std::string area_file_name(const BoardReading& reading);

void check_area_lines(const BoardReading& reading, Findings& findings);

/// "area 4 SYSOP" (the name left out when the block has none).
std::string area_label(const AreaRecord& area);
