#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/run_settings.h"
#include "core/step_outcome.h"
#include "filebase/file_base_access.h"
#include "lists/list_state.h"
#include "platform/local_time.h"

class WalkConsumer;

/// What the list writer works with besides the lists it writes.
struct ListContext {
  const RunSettings& settings;
  AreaList& areas;
  ListState& state;
  FileBaseAccess& file_base;
  std::ostream& console;
  std::function<std::int64_t()> now;                    // seconds since 1970 UTC; empty: host clock
  std::function<std::optional<std::string>()> tz;       // the TZ setting, read per list; empty: environment
  int readers = 1;  // readers of the base, each on a thread of its own; 0: one per processor, at most 6
  // The processors that the run's threads share (readers, ZIP deflaters); 0: those the
  // process may use. With no more of them than readers, the readers deliver the areas
  // to the lists themselves instead of handing them to the calling thread.
  int processors = 0;
  // A further consumer of the walk (the web site), given every listable file with
  // `newer` for site_newer_cutoff; none: nobody. Without an all-files list in the run
  // it has a walk of its own, and the lists are then read from the same moment.
  WalkConsumer* site = nullptr;
  std::uint32_t site_newer_cutoff = 0;
  // The local time under the system's zone rules, for a TZ not of the board's own
  // form (platform/local_time.h); empty: the C library's (platform::system_local_time).
  platform::SystemZone system_zone = {};
  bool site_directories = false;  // the site asks each file's directory
  // Threads that deflate a list's ZIP copy; 0: one per processor that the process may
  // use but one, at most 8 (none on a single processor).
  int zip_threads = 0;
};

enum class ListKind {
  all_files,  // ALLFILES
  new_files,  // NEWFILES: its ZIP copy also names the day from which it reaches
};

struct ListRequest {
  std::string path;                  // the ALLFILES or NEWFILES setting
  std::uint32_t cutoff;              // 0, or the new-files cut-off
  ListKind kind = ListKind::all_files;
  std::string zip_path = {};         // ALLFILESZIP or NEWFILESZIP; empty: no ZIP copy
};

/// Writes the run's lists in their order (the all-files list first), each with its ZIP
/// copy where it asks for one, from one read of the base where they allow it. Each list, its file and its console text are what
/// writing it alone after the ones before it gives: the files that the file base
/// yields for its cut-off, each listed area's counts stored in its record. Ends at
/// the first list that fails.
StepOutcome write_file_lists(const std::vector<ListRequest>& lists, ListContext& context);
