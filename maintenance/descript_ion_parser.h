#pragma once
// Reads a DESCRIPT.ION; see the rules at the top of descript_ion_parser.cpp. A pure
// function on the file's bytes.
#include <string_view>
#include <vector>

#include "maintenance/description_entry.h"

/// Every line that has the shape of an entry, in file order. A file named DESCRIPT.ION
/// may hold anything (a manual, say), so the caller keeps only the entries whose names
/// are files of the directory.
std::vector<DescriptionEntry> parse_descript_ion(std::string_view bytes);
