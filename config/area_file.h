#pragma once
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "config/area_list.h"
#include "filebase/step_outcome.h"

/// The area definition file is read with this read size: at most 1023 characters a read.
inline constexpr std::size_t kAreaReadSize = 1024;

/// The keywords of the area definition file; a keyword's index is its position.
inline constexpr std::array<std::string_view, 23> kAreaKeywords = {
    "AREABEGIN", "NAME",    "NUMBER",  "AGE",      "DESC",    "SEC1",   "SEC2",
    "FLAGS",     "FLAGS2",  "WSEC1",   "WSEC2",    "WFLAGS1", "WFLAGS2", "SSEC1",
    "SSEC2",     "SFLAGS1", "SFLAGS2", "PASSWORD", "MAXAGE",  "DLPATH",  "ULPATH",
    "COSTPERK",  "AREAEND",
};

/// Reads the area definition file at `path` and appends one record per completed
/// block to `areas`, printing progress and error messages on `console`.
StepOutcome read_area_file(const std::string& path, AreaList& areas, std::ostream& console);
