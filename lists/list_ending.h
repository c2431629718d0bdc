#pragma once
// The end of a list, once its walk is complete: the counts stored, then the summary
// table, the footer template, the trailer and the time line.
#include <vector>

#include "config/area_list.h"
#include "lists/list_output.h"
#include "lists/list_part.h"
#include "lists/list_state.h"
#include "lists/list_template.h"
#include "platform/local_time.h"

/// Stores in each listed area's record its counts of this list (`counts`, by the
/// area's place) and leaves the counters as the list's walk leaves them: the list
/// counters the list's sums, the area counters those of the last area (0 when it is
/// not listed), no current area. Then writes the summary table of the records, the
/// footer template and the trailer with the time line of `begun`, when the list was
/// begun.
void end_list(const std::vector<AreaCounts>& counts, const ListTemplate& footer, const platform::LocalTime& begun,
              AreaList& areas, ListState& state, ListOutput& out);
