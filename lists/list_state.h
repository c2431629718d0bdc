#pragma once
// The running counters of the list being written and the area at which the list
// writer stands; template expansion reads both.
#include <cstdint>

#include "config/area_list.h"
#include "core/byte_total.h"

struct ListTotals {
  std::int32_t area_files = 0;   // files listed so far in the area being walked
  ByteTotal area_bytes;          // their bytes
  std::int32_t list_files = 0;   // files listed so far in this list
  ByteTotal grand_bytes;         // their bytes
};

/// Lives for the whole run: counters carry over from one list to the next as the
/// list writer leaves them.
struct ListState {
  ListTotals totals;
  const AreaRecord* current_area = nullptr;  // none: no area
};
