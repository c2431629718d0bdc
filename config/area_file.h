#pragma once
#include <ostream>
#include <string>

#include "config/area_list.h"
#include "filebase/step_outcome.h"

/// Reads the area definition file at `path` and appends one record per completed
/// block to `areas`, printing progress and error messages on `console`.
StepOutcome read_area_file(const std::string& path, AreaList& areas, std::ostream& console);
