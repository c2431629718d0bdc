#pragma once
// The readable table of `filebase list`: per area a heading with the number of files
// and bytes, then one row per file (id, name, size, date, downloads, uploader,
// whether it is listed, description); the further lines of a description stand
// under its first.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/common/file_row.h"

/// `rows` in area and id order. `area` is the area asked for, if one was.
std::string format_file_table(const std::vector<FileRow>& rows, std::optional<std::int64_t> area);

/// 1234567 as "1,234,567".
std::string with_thousands(std::int64_t value);
