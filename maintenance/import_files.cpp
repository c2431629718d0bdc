/*
 * Turns the files of a directory, or one file, into ImportFile values and stores such values in
 * one area of a file base. Files, description entries and stored rows are matched by the
 * upper-cased name, so they meet even when their spelling differs in case. A description comes
 * from FILES.BBS, else DESCRIPT.ION, else the archive's FILE_ID.DIZ; each later source is asked
 * only while the text is still empty. Single files may be skipped with a warning and counted,
 * while a Failure ends the whole call.
 */
#include "maintenance/import_files.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "maintenance/archive_description.h"
#include "maintenance/byte_text.h"
#include "maintenance/directory_descriptions.h"
#include "maintenance/directory_listing.h"
#include "maintenance/local_date.h"

namespace {

// The list generator's name buffer holds 35 bytes; a longer name shows cut.
constexpr std::size_t kLongestListedName = 35;
// The list generator reads downloads as a signed 32-bit number.
constexpr std::int64_t kMostDownloads = 2147483647;

// The cast matters where char is signed: byte 0xE9 would be -23 there, compare below 0x20 and make
// an accented name count as one with control characters.
bool has_control_byte(std::string_view name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; });
}

/// The description of a file that no description file described: its FILE_ID.DIZ.
Status describe_from_archive(ImportFile& file, Console& console) {
  // Success with the description left empty: a file without content, or one not named like an
  // archive, is not opened at all.
  if (file.size == 0 || !is_archive_name(file.name)) return success();
  const ArchiveDescription diz = read_archive_description(file.path);
  switch (diz.outcome) {
    case ArchiveDescription::Outcome::found:
      file.description = diz.text;
      break;
    case ArchiveDescription::Outcome::none:
      break;
    // A damaged member costs only the description. A damaged archive below is a Failure, which
    // both callers pass on, so one such file ends the gathering.
    case ArchiveDescription::Outcome::member_unusable:
      console.warning(file.path + ": its FILE_ID.DIZ cannot be unpacked (" + diz.reason +
                      "); imported without it");
      break;
    case ArchiveDescription::Outcome::broken_archive:
      return Failure{file.path + ": not a readable archive (" + diz.reason + ")"};
  }
  return success();
}

// `key` must be the upper-cased name, since both description maps are searched with it.
ImportFile describe(const DirectoryListing& listing, const DirectoryEntry& entry, std::string key,
                    const DirectoryDescriptions& descriptions) {
  ImportFile file;
  file.name = entry.name;
  // `key` is empty or unspecified after this move, so the lookups below use file.key.
  file.key = std::move(key);
  file.path = path_in(listing.path, entry.name);
  file.size = entry.size;
  file.modified = entry.modified;
  if (!descriptions.files_bbs.empty()) {
    if (auto bbs = descriptions.files_bbs.find(file.key); bbs != descriptions.files_bbs.end()) {
      file.description = bbs->second.description;
      // The count is taken even if the FILES.BBS entry has no text; the text may then still come
      // from DESCRIPT.ION, which gives no count.
      file.downloads = bbs->second.downloads;
    }
  }
  if (file.description.empty() && !descriptions.descript_ion.empty()) {
    if (auto ion = descriptions.descript_ion.find(file.key); ion != descriptions.descript_ion.end()) {
      file.description = ion->second.description;
    }
  }
  return file;
}

void warn_about_long_name(const ImportFile& file, Console& console) {
  // Counts bytes, not characters: 35 passes, 36 warns. The name itself stays whole.
  if (file.name.size() > kLongestListedName) {
    console.warning(file.path + ": name longer than 35 bytes; the lists show it cut");
  }
}

}  // namespace

// Builds the import order with pointers into the listing and into `candidates`, then turns each
// candidate into an ImportFile. Neither container may change until the last loop is done.
Result<std::vector<ImportFile>> gather_directory(const std::string& directory, Console& console,
                                                 ImportCounts& counts) {
  Result<DirectoryListing> listing = list_directory(directory);
  if (!listing.ok()) return listing.failure();
  Result<DirectoryDescriptions> descriptions = read_directory_descriptions(listing.value());
  if (!descriptions.ok()) return descriptions.failure();
  for (const std::string& line : descriptions.value().unmatched) {
    console.warning(line);
    // Counts a description line without a file, so `skipped` can exceed the number of files passed
    // over.
    ++counts.skipped;
  }

  // The directory's files in name order (ignoring case, then byte order), keyed by the
  // upper-cased name; those that FILES.BBS describes go first, in its order.
  struct Candidate {
    std::string key;
    const DirectoryEntry* entry;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(listing.value().entries.size());
  for (const DirectoryEntry& entry : listing.value().entries) {
    // Subdirectories and other non-regular entries, and the description files themselves, are left
    // out without a warning.
    if (entry.regular && !is_description_file_name(entry.name)) candidates.push_back({ascii_upper(entry.name), &entry});
  }
  std::vector<Candidate*> sorted;
  sorted.reserve(candidates.size());
  // The pointers are taken only once `candidates` is complete; a later push_back could move its
  // elements.
  for (Candidate& candidate : candidates) sorted.push_back(&candidate);
  // README.TXT and readme.txt share one key; the byte order of the names then puts README.TXT
  // first ('R' is 0x52, 'r' is 0x72), whatever order the listing had.
  std::sort(sorted.begin(), sorted.end(), [](const Candidate* a, const Candidate* b) {
    const int by_key = a->key.compare(b->key);
    return by_key != 0 ? by_key < 0 : a->entry->name < b->entry->name;
  });
  std::vector<Candidate*> order;
  const auto& described = descriptions.value().files_bbs;
  if (described.empty()) {
    order = std::move(sorted);
  } else {
    order.reserve(sorted.size());
    // The views point at the keys inside `candidates`, so no key may be moved away before this
    // block ends.
    std::unordered_map<std::string_view, Candidate*> by_key;
    std::vector<Candidate*> rest;
    for (Candidate* candidate : sorted) {
      // Of several names that differ only in case, the first in sorted order takes the place in
      // FILES.BBS; emplace fails for the others, which join the rest.
      if (described.count(candidate->key) != 0 && by_key.emplace(candidate->key, candidate).second) continue;
      rest.push_back(candidate);
    }
    // at() throws for a key without a candidate, so files_bbs_order must name only files of this
    // listing, and each of them once.
    for (const std::string& key : descriptions.value().files_bbs_order) order.push_back(by_key.at(key));
    order.insert(order.end(), rest.begin(), rest.end());
  }

  std::vector<ImportFile> files;
  files.reserve(order.size());
  for (Candidate* candidate : order) {
    ImportFile file = describe(listing.value(), *candidate->entry, std::move(candidate->key), descriptions.value());
    // Tested before the archive is read. The warning goes through printable(), as the path holds
    // the very bytes being refused.
    if (has_control_byte(file.name)) {
      console.warning(printable(file.path) + ": name holds control characters, skipped");
      ++counts.skipped;
      continue;
    }
    warn_about_long_name(file, console);
    if (file.description.empty()) {
      if (Status read = describe_from_archive(file, console); !read.ok()) return read.failure();
    }
    files.push_back(std::move(file));
    console.progress("reading files:", files.size());
  }
  return files;
}

// Without `find_description` the maps stay empty and no archive is read, so the result has neither
// a description nor a download count.
Result<ImportFile> gather_file(const std::string& path, Console& console, bool find_description) {
  const std::size_t slash = path.find_last_of('/');
  // "files/a.zip" splits into "files" and "a.zip", and "a.zip" alone into "." and "a.zip". For
  // "/a.zip" the part before the slash is empty, so "/" is put in. "files/" leaves no name and
  // fails below.
  const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return Failure{path + ": not a file"};

  Result<DirectoryListing> listing = list_directory(directory);
  if (!listing.ok()) return listing.failure();
  const auto entry = std::find_if(listing.value().entries.begin(), listing.value().entries.end(),
                                  [&](const DirectoryEntry& e) { return e.name == name; });
  if (entry == listing.value().entries.end()) return Failure{path + ": no such file"};
  if (!entry->regular) return Failure{path + ": not a regular file"};

  if (has_control_byte(name)) return Failure{printable(path) + ": name holds control characters"};
  DirectoryDescriptions descriptions;
  if (find_description) {
    Result<DirectoryDescriptions> read = read_directory_descriptions(listing.value());
    if (!read.ok()) return read.failure();
    descriptions = std::move(read.value());
  }
  ImportFile file = describe(listing.value(), *entry, ascii_upper(entry->name), descriptions);
  // Replaces the path that describe() joined, so that later messages show the file as the caller
  // spelt it.
  file.path = path;
  warn_about_long_name(file, console);
  if (find_description && file.description.empty()) {
    if (Status read = describe_from_archive(file, console); !read.ok()) return read.failure();
  }
  return file;
}

// Renews stored files one by one during the loop and inserts the new ones together after it. No
// transaction is opened here; undoing the renewals after a later failure is up to the caller.
Status store_files(FileBase& base, const StoreSettings& settings, const std::vector<ImportFile>& files,
                   Console& console, ImportCounts& counts) {
  Result<std::vector<NamedFile>> present = base.names_in_area(settings.area);
  if (!present.ok()) return present.failure();
  std::unordered_map<std::string, std::int64_t> ids;
  ids.reserve(present.value().size());
  // emplace keeps the first entry of a key: if the area holds names that differ only in case, the
  // first one listed is renewed.
  for (const NamedFile& named : present.value()) ids.emplace(ascii_upper(named.name), named.id);

  LocalDates dates;
  std::vector<FileRow> added;
  std::unordered_set<std::string_view> stored;
  stored.reserve(files.size());
  std::size_t done = 0;
  for (const ImportFile& file : files) {
    console.progress("storing files:", ++done);
    const std::string& key = file.key;
    // New files are not added to `ids`, so this set is what stops a second file of the same key
    // from being inserted too. The first in import order wins.
    if (!stored.insert(key).second) {
      console.warning(file.path + ": same name as another file of this import (ignoring case), skipped");
      ++counts.skipped;
      continue;
    }
    const std::string file_date = dates.of(file.modified);
    if (auto existing = ids.find(key); existing != ids.end()) {
      FileRenewal renewal{file.name, file.size, file_date, settings.uploader, std::nullopt};
      // Set only when a text was found, so that an empty one is not sent as the new description.
      if (!file.description.empty()) renewal.description = file.description;
      if (Status renewed = base.renew(existing->second, renewal); !renewed.ok()) return renewed;
      if (settings.renewed_listable) {
        FileChanges listing;
        listing.listable = settings.renewed_listable;
        if (Status changed = base.change(existing->second, listing); !changed.ok()) return changed;
      }
      ++counts.updated;
      continue;
    }
    FileRow row;
    row.area = settings.area;
    row.name = file.name;
    row.size = file.size;
    row.file_date = file_date;
    row.uploaded = settings.uploaded.value_or(file.modified);
    row.uploader = settings.uploader;
    // A missing count becomes 0 and one of 3000000000 is stored as 2147483647.
    row.downloads = std::min(file.downloads.value_or(0), kMostDownloads);
    row.listable = settings.listable;
    row.description = file.description;
    added.push_back(std::move(row));
  }
  if (Status inserted = base.insert(added); !inserted.ok()) return inserted;
  counts.added += added.size();
  return success();
}
