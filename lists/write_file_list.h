#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "config/area_list.h"
#include "config/run_settings.h"
#include "filebase/file_base_access.h"
#include "filebase/step_outcome.h"
#include "lists/list_observer.h"
#include "lists/list_state.h"

/// What the list writer works with besides its two arguments.
struct ListContext {
  const RunSettings& settings;
  AreaList& areas;
  ListState& state;
  FileBaseAccess& file_base;
  std::ostream& console;
  std::function<std::int64_t()> now;                    // seconds since 1970 UTC; empty: host clock
  std::function<std::optional<std::string>()> tz;       // the TZ setting, read per list; empty: environment
  ListObserver* observer = nullptr;                     // told of the walk; none: nobody
};

/// Writes one complete list to `list_path`, listing the files that the file base
/// yields for `cutoff`, and stores each listed area's counts in its record.
StepOutcome write_file_list(const std::string& list_path, std::uint32_t cutoff, ListContext& context);
