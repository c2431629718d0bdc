/*
 * Finds a directory's FILES.BBS and DESCRIPT.ION in a listing, parses them, and keeps the entries
 * that name a regular file there. Both results are keyed by the upper-cased name, so a caller has
 * to upper-case a name before looking it up. The two files are treated differently: FILES.BBS
 * entries also give an order and messages about names without a file, while DESCRIPT.ION entries
 * without one are dropped silently.
 */
#include "maintenance/directory_descriptions.h"

#include "maintenance/byte_text.h"
#include "maintenance/case_folded_names.h"
#include "maintenance/descript_ion_parser.h"
#include "maintenance/files_bbs_parser.h"

namespace {

constexpr std::string_view kFilesBbs = "FILES.BBS";
constexpr std::string_view kDescriptIon = "DESCRIPT.ION";
constexpr std::string_view kFileIdDiz = "FILE_ID.DIZ";

/// The regular file of that name ignoring case: the one written exactly so if there is
/// one, else the first in byte order.
const DirectoryEntry* find_ignoring_case(const DirectoryListing& listing, std::string_view name) {
  const DirectoryEntry* found = nullptr;
  for (const DirectoryEntry& entry : listing.entries) {
    if (!entry.regular || !equal_ignoring_ascii_case(entry.name, name)) continue;
    if (entry.name == name) return &entry;
    // Taking the smallest name makes the choice independent of the listing's order: of "files.bbs"
    // and "Files.bbs" the second wins, as 'F' sorts before 'f'.
    if (found == nullptr || entry.name < found->name) found = &entry;
  }
  return found;
}

// Names that are no regular files are kept apart so that a message can say why an entry was
// skipped.
struct DirectoryNames {
  CaseFoldedNames regular;
  CaseFoldedNames other;
};

DirectoryNames names_of(const DirectoryListing& listing) {
  DirectoryNames names;
  for (const DirectoryEntry& entry : listing.entries) (entry.regular ? names.regular : names.other).add(entry.name);
  return names;
}

}  // namespace

bool is_description_file_name(std::string_view name) {
  return equal_ignoring_ascii_case(name, kFilesBbs) || equal_ignoring_ascii_case(name, kDescriptIon) ||
         equal_ignoring_ascii_case(name, kFileIdDiz);
}

Result<DirectoryDescriptions> read_directory_descriptions(const DirectoryListing& listing) {
  DirectoryDescriptions result;
  const DirectoryEntry* files_bbs = find_ignoring_case(listing, kFilesBbs);
  const DirectoryEntry* descript_ion = find_ignoring_case(listing, kDescriptIon);
  // Returning here saves building the name sets for a directory without lists.
  if (files_bbs == nullptr && descript_ion == nullptr) return result;
  const DirectoryNames names = names_of(listing);
  const CaseFoldedNames& regular_names = names.regular;
  const CaseFoldedNames& other_names = names.other;

  if (const DirectoryEntry* file = files_bbs) {
    const std::string path = path_in(listing.path, file->name);
    Result<std::string> bytes = read_whole_file(path);
    if (!bytes.ok()) return bytes.failure();
    for (DescriptionEntry& entry : parse_files_bbs(bytes.value(), &regular_names)) {
      // Comes before the check for a missing file, so a list that mentions itself or a FILE_ID.DIZ
      // gives no message.
      if (is_description_file_name(entry.name)) continue;
      if (!regular_names.contains(entry.name)) {
        const char* what = other_names.contains(entry.name) ? "not a regular file" : "no such file";
        result.unmatched.push_back(path + ":" + std::to_string(entry.line) + ": " + entry.name + ": " + what +
                                   ", skipped");
        continue;
      }
      std::string key = ascii_upper(entry.name);
      // The map alone would keep the first entry, but without this check a repeated name would
      // stand twice in the order.
      if (result.files_bbs.count(key) != 0) continue;
      result.files_bbs_order.push_back(key);
      result.files_bbs.emplace(std::move(key), std::move(entry));
    }
  }

  if (const DirectoryEntry* file = descript_ion) {
    Result<std::string> bytes = read_whole_file(path_in(listing.path, file->name));
    if (!bytes.ok()) return bytes.failure();
    for (DescriptionEntry& entry : parse_descript_ion(bytes.value())) {
      if (is_description_file_name(entry.name) || !regular_names.contains(entry.name)) continue;
      // emplace leaves an existing key alone, so the first entry of a name stays. std::move is
      // only a cast here: the name is still whole when the key is made from it.
      result.descript_ion.emplace(ascii_upper(entry.name), std::move(entry));
    }
  }
  return result;
}
