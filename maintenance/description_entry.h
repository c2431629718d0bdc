#pragma once
// One file as a description file (FILES.BBS, DESCRIPT.ION) describes it.
#include <cstdint>
#include <optional>
#include <string>

struct DescriptionEntry {
  std::string name;         ///< as the description file writes it, quotes removed
  std::string description;  ///< normalised (see description_text.h); may hold line feeds
  std::optional<std::int64_t> downloads;  ///< a download counter on the entry line
  int line = 0;                           ///< line number of the entry, from 1
};
