#pragma once
// Reads a DESCRIPT.ION; see the rules at the top of descript_ion_parser.cpp. A pure
// function on the file's bytes.
#include <string_view>
#include <vector>

#include "maintenance/common/case_folded_names.h"
#include "maintenance/descriptions/description_entry.h"

/// Hands every line that has the shape of an entry to `sink`, in file order. A file
/// named DESCRIPT.ION may hold anything (a manual, say), so the caller keeps only the
/// entries whose names are files of the directory: given their names,
/// `directory_names`, each entry comes with the number of its name among them.
void read_descript_ion(std::string_view bytes, const CaseFoldedNames* directory_names,
                       const DescriptionEntrySink& sink);

/// The entries that read_descript_ion hands over.
std::vector<DescriptionEntry> parse_descript_ion(std::string_view bytes);
