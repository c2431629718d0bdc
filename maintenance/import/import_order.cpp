/*
 * Counts the listing's files per case-folded name, then builds the order in two passes: one along
 * the descriptions from FILES.BBS, one over the sorted rest. Both passes read the table of counts
 * and first files, so it must be complete before either starts. The second pass uses it to tell
 * which files the first has taken.
 */
#include "maintenance/import/import_order.h"

#include <algorithm>
#include <string_view>

std::vector<ImportCandidate> import_order(const DirectoryListing& listing, const DirectoryDescriptions& descriptions) {
  constexpr std::size_t kNone = CaseFoldedNames::npos;
  const std::vector<DirectoryEntry>& entries = listing.entries;
  // For each name: how many files of the import have it, and the first of them in byte
  // order.
  struct NameFiles {
    std::size_t first = kNone;
    std::size_t count = 0;
  };
  std::vector<NameFiles> files_of_name(descriptions.names.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t name = descriptions.name_of_entry[i];
    if (name == kNone || is_description_file_name(entries[i].name)) continue;
    NameFiles& files = files_of_name[name];
    ++files.count;
    // Compares the names themselves, so the result does not depend on the listing's order.
    if (files.first == kNone || entries[i].name < entries[files.first].name) files.first = i;
  }

  // 1. The files that FILES.BBS describes.
  std::vector<ImportCandidate> order;
  order.reserve(entries.size());
  for (std::size_t d = 0; d < descriptions.from_files_bbs; ++d) {
    // The FILES.BBS descriptions stand first in the list, and each must have a counted file, since
    // its first is used unchecked.
    const NameFiles& files = files_of_name[descriptions.descriptions[d].name];
    order.push_back(ImportCandidate{files.first, d, files.count > 1});
  }
  // 2. The others.
  struct Other {
    std::string_view key;  ///< the name upper-cased
    std::size_t entry;
    std::size_t name;
  };
  std::vector<Other> others;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::size_t name = descriptions.name_of_entry[i];
    if (name == kNone || files_of_name[name].count == 0) continue;  // no file, or a description file
    const std::size_t description = descriptions.description_of_name[name];
    // Of A.ZIP and a.zip under one FILES.BBS entry, A.ZIP is first and was taken above; a.zip
    // joins the others with the same description.
    if (description < descriptions.from_files_bbs && files_of_name[name].first == i) continue;  // in 1.
    others.push_back(Other{descriptions.names.folded(name), i, name});
  }
  std::sort(others.begin(), others.end(), [&entries](const Other& a, const Other& b) {
    const int by_key = a.key.compare(b.key);
    return by_key != 0 ? by_key < 0 : entries[a.entry].name < entries[b.entry].name;
  });
  for (const Other& other : others) {
    order.push_back(
        ImportCandidate{other.entry, descriptions.description_of_name[other.name], files_of_name[other.name].count > 1});
  }
  return order;
}
