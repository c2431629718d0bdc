#pragma once
// The file areas of the run, in the order of the area definition file.
#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_total.h"

/// Longest area name and description (fields of 256 and 55 bytes with terminator).
inline constexpr std::size_t kMaxAreaNameLength = 255;
inline constexpr std::size_t kMaxAreaDescriptionLength = 54;

struct AreaRecord {
  std::string name;          // NAME, upper case
  std::string description;   // DESC, in the case of the file
  std::int32_t number = 0;   // NUMBER: the area's number in the file base
  std::int32_t listed = 1;   // 1: takes part in the lists (FLAGS bit 512 clear)
  ByteTotal byte_total;         // bytes listed in this area by the latest list
  std::int32_t file_count = 0;  // files listed in this area by the latest list
};

/// Built once by read_area_file; afterwards only file_count and byte_total change.
using AreaList = std::vector<AreaRecord>;
