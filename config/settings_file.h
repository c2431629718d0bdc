#pragma once
#include <ostream>
#include <string>

#include "config/run_settings.h"
#include "filebase/step_outcome.h"

/// Reads the settings file at `path` into `settings`, printing its progress and error
/// messages on `console`. ok only when the file was read and FILESBASE is set.
StepOutcome read_settings_file(const std::string& path, RunSettings& settings, std::ostream& console);
