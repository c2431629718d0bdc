#pragma once
// One file as a description file (FILES.BBS, DESCRIPT.ION) describes it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/common/case_folded_names.h"

struct DescriptionEntry {
  std::string name;         ///< as the description file writes it, quotes removed
  std::string description;  ///< normalised (see description_text.h); may hold line feeds
  std::optional<std::int64_t> downloads;  ///< a download counter on the entry line
  int line = 0;                           ///< line number of the entry, from 1
  std::string date;  ///< the date written on a FILES.BBS entry line, as written; empty for none
  bool cut = false;  ///< the description was longer than kLongestDescription and is cut
};

/// An entry as a reader hands it over while it reads: the same fields, as views of the
/// reader's buffers that are valid only during that call.
struct DescriptionEntryView {
  std::string_view name;
  std::string_view description;
  std::optional<std::int64_t> downloads;
  int line = 0;
  /// When the reader was given the names of the directory's files: the number of this
  /// name among them; else, or when it is none of them, CaseFoldedNames::npos.
  std::size_t name_number = CaseFoldedNames::npos;
  std::string_view date;
  bool cut = false;
};

/// Takes the entries of a description file one by one, in file order.
using DescriptionEntrySink = std::function<void(const DescriptionEntryView&)>;

/// A sink that keeps every entry.
inline DescriptionEntrySink collect_into(std::vector<DescriptionEntry>& entries) {
  return [&entries](const DescriptionEntryView& entry) {
    entries.push_back(DescriptionEntry{std::string(entry.name), std::string(entry.description), entry.downloads,
                                       entry.line, std::string(entry.date), entry.cut});
  };
}
