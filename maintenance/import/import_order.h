#pragma once
// The order in which an import takes the regular files of a directory, and so the
// order of their ids in the area:
//   1. the files that FILES.BBS describes, in its order; of several whose names differ
//      only in case, the first in byte order (the others come in step 2, and the store
//      skips them as files of the same name);
//   2. all the other files, in name order ignoring ASCII case, byte order breaking ties.
// Description files (FILES.BBS, DESCRIPT.ION, FILE_ID.DIZ) are no files of an area.
#include <cstddef>
#include <vector>

#include "maintenance/import/directory_descriptions.h"
#include "maintenance/import/directory_listing.h"

/// One file that an import of a directory takes.
struct ImportCandidate {
  std::size_t entry;        ///< in the listing
  std::size_t description;  ///< in DirectoryDescriptions::descriptions; CaseFoldedNames::npos for none
  bool shares_description;  ///< another file of the directory has the same name ignoring case
};

std::vector<ImportCandidate> import_order(const DirectoryListing& listing, const DirectoryDescriptions& descriptions);
