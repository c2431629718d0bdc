#include "maintenance/import/directory_descriptions.h"

#include <algorithm>

#include "maintenance/common/byte_text.h"
#include "maintenance/common/path_in.h"
#include "maintenance/common/text_lines.h"
#include "maintenance/descriptions/descript_ion_parser.h"
#include "maintenance/descriptions/description_text.h"
#include "maintenance/descriptions/files_bbs_parser.h"
#include "maintenance/import/near_name.h"
#include "maintenance/import/parallel_work.h"

namespace {

constexpr std::string_view kFilesBbs = "FILES.BBS";
constexpr std::string_view kDescriptIon = "DESCRIPT.ION";
constexpr std::string_view kFileIdDiz = "FILE_ID.DIZ";
// How many names ahead the numbering asks for their slots (CaseFoldedNames::prefetch).
constexpr std::size_t kLookAhead = 8;
// A FILES.BBS is read in parts by several threads, one part per MiB, four at most.
constexpr std::size_t kBytesPerPart = std::size_t{1} << 20;
constexpr std::size_t kMostParts = 4;

/// A FILES.BBS entry as a part's reader keeps it until the entries are matched in order.
struct ReadEntry {
  std::size_t name_number;
  int line;  ///< in its part
  std::optional<std::int64_t> downloads;
  std::string date;            ///< as written on the entry line
  bool cut = false;
  std::string description;     ///< of an entry that names a regular file
  std::string unmatched_name;  ///< of one that does not
};

/// A line of a part read as a ruler, comment or continuation that names a file.
struct ReadNameLike {
  int line;  ///< in its part
  std::string name;
  std::string continues;
};

struct ReadPart {
  std::vector<ReadEntry> entries;
  std::vector<ReadNameLike> name_like;
  int lines = 0;
};

/// "PATH:LINE: -README.TXT: the line begins with '-' and is read as a ruler, ...".
std::string name_like_warning(const std::string& path, int line, const ReadNameLike& read) {
  const char first = read.name.front();
  const std::string what = !read.continues.empty() ? "a continuation of the description of " + read.continues
                           : first == '-'          ? std::string("a ruler")
                                                   : std::string("a comment");
  return path + ":" + std::to_string(line) + ": " + read.name + ": the line begins with '" + first +
         "' and is read as " + what + ", not as this file's entry (quote the name to make it one)";
}

/// The entries of a FILES.BBS, read in parts, each part by a thread of its own.
std::vector<ReadPart> read_files_bbs_in_parts(std::string_view bytes, const CaseFoldedNames& names) {
  const std::vector<std::string_view> parts =
      cut_files_bbs(bytes, std::clamp<std::size_t>(bytes.size() / kBytesPerPart, 1, kMostParts));
  std::vector<ReadPart> read(parts.size());
  run_in_parallel(parts.size(), [&](std::size_t part) {
    ReadPart& into = read[part];
    into.lines = read_files_bbs(parts[part], &names, [&into](const DescriptionEntryView& entry) {
      if (is_description_file_name(entry.name)) return;
      ReadEntry& kept = into.entries.emplace_back();
      kept.name_number = entry.name_number;
      kept.line = entry.line;
      kept.downloads = entry.downloads;
      kept.date = entry.date;
      kept.cut = entry.cut;
      if (entry.name_number == CaseFoldedNames::npos) {
        kept.unmatched_name = entry.name;
      } else {
        kept.description = entry.description;
      }
    }, [&into](const NameLikeLine& line) {
      into.name_like.push_back({line.line, std::string(line.name), std::string(line.continues)});
    });
  });
  return read;
}

/// The regular file of that name ignoring case: the one written exactly so if there is
/// one, else the first in byte order.
const DirectoryEntry* find_ignoring_case(const DirectoryListing& listing, std::string_view name) {
  const DirectoryEntry* found = nullptr;
  for (const DirectoryEntry& entry : listing.entries) {
    if (!entry.regular || !equal_ignoring_ascii_case(entry.name, name)) continue;
    if (entry.name == name) return &entry;
    if (found == nullptr || entry.name < found->name) found = &entry;
  }
  return found;
}

/// Numbers the names of the regular files; the names of the other entries (directories,
/// say) are kept apart for the messages about entries that name them, and those of
/// links that are not followed apart again: the import names them itself.
void number_names(const DirectoryListing& listing, DirectoryDescriptions& result, CaseFoldedNames& other_names,
                  CaseFoldedNames& refused_names) {
  result.names.reserve(listing.entries.size());
  result.name_of_entry.reserve(listing.entries.size());
  const std::vector<DirectoryEntry>& entries = listing.entries;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const DirectoryEntry& entry = entries[i];
    if (i + kLookAhead < entries.size()) result.names.prefetch(entries[i + kLookAhead].name);
    if (entry.regular) {
      result.name_of_entry.push_back(result.names.insert(entry.name).first);
    } else {
      (entry.refused_link ? refused_names : other_names).add(entry.name);
      result.name_of_entry.push_back(CaseFoldedNames::npos);
    }
  }
  result.description_of_name.assign(result.names.size(), CaseFoldedNames::npos);
}

/// A FILES.BBS entry that names no regular file of the directory.
struct Unmatched {
  int line;
  std::string name;
  bool not_regular;  ///< it names a directory, say
};

/// "PATH:LINE: NAME: no such file, skipped (did you mean NEAR?)" for each entry, the
/// near name one of the directory's files that FILES.BBS does not describe.
void tell_unmatched(const DirectoryListing& listing, const std::string& path, const std::vector<Unmatched>& unmatched,
                    DirectoryDescriptions& result) {
  std::optional<NearNames> near_names;
  for (const Unmatched& entry : unmatched) {
    std::string line = path + ":" + std::to_string(entry.line) + ": " + entry.name + ": " +
                       (entry.not_regular ? "not a regular file" : "no such file") + ", skipped";
    if (!entry.not_regular) {
      if (!near_names) {
        std::vector<std::string> undescribed;
        std::vector<bool> taken(result.names.size(), false);
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
          const std::size_t number = result.name_of_entry[i];
          if (number == CaseFoldedNames::npos || taken[number] || is_description_file_name(listing.entries[i].name)) continue;
          const std::size_t described = result.description_of_name[number];
          if (described != CaseFoldedNames::npos && described < result.from_files_bbs) continue;
          taken[number] = true;
          undescribed.push_back(listing.entries[i].name);
        }
        near_names.emplace(std::move(undescribed));
      }
      if (const std::optional<std::string> near = near_names->near(entry.name)) line += " (did you mean " + *near + "?)";
    }
    result.unmatched.push_back(std::move(line));
  }
}

}  // namespace

bool is_description_file_name(std::string_view name) {
  return equal_ignoring_ascii_case(name, kFilesBbs) || equal_ignoring_ascii_case(name, kDescriptIon) ||
         equal_ignoring_ascii_case(name, kFileIdDiz);
}

std::optional<std::string> cut_description_warning(const DirectoryDescriptions& descriptions,
                                                   const NameDescription& description, std::string_view name) {
  if (description.cut_at_line == 0) return std::nullopt;
  const std::string& path = description.cut_in_descript_ion ? descriptions.descript_ion_path : descriptions.files_bbs_path;
  return path + ":" + std::to_string(description.cut_at_line) + ": " + std::string(name) + ": description longer than " +
         std::to_string(kLongestDescription) + " bytes, cut";
}

Result<DirectoryDescriptions> read_directory_descriptions(const DirectoryListing& listing, bool walks_directories) {
  DirectoryDescriptions result;
  CaseFoldedNames other_names;
  CaseFoldedNames refused_names;
  CaseFoldedNames walked_directories;
  number_names(listing, result, other_names, refused_names);
  if (walks_directories) {
    for (const DirectoryEntry& entry : listing.entries) {
      if (entry.directory) walked_directories.add(entry.name);
    }
  }
  std::vector<Unmatched> unmatched;

  if (const DirectoryEntry* file = find_ignoring_case(listing, kFilesBbs)) {
    const std::string path = path_in(listing.path, file->name);
    Result<std::string> bytes = read_whole_file(listing, file->name);
    if (!bytes.ok()) return bytes.failure();
    result.files_bbs_path = path;
    if (const int line = line_of_unread_text(bytes.value()); line > 0) {
      result.warnings.push_back(path + ":" + std::to_string(line) +
                                ": text after the end-of-file mark (Ctrl-Z) is not read");
    }
    result.descriptions.reserve(result.names.size());
    int lines_before = 0;  // the lines of the parts before
    for (ReadPart& part : read_files_bbs_in_parts(bytes.value(), result.names)) {
      for (ReadEntry& entry : part.entries) {
        const std::size_t number = entry.name_number;
        if (number == CaseFoldedNames::npos) {
          if (refused_names.contains(entry.unmatched_name)) continue;
          const bool not_regular = other_names.contains(entry.unmatched_name);
          if (not_regular && walked_directories.contains(entry.unmatched_name)) continue;
          unmatched.push_back(Unmatched{lines_before + entry.line, std::move(entry.unmatched_name), not_regular});
          continue;
        }
        std::size_t& described = result.description_of_name[number];
        if (described != CaseFoldedNames::npos) continue;
        described = result.descriptions.size();
        const int line = lines_before + entry.line;
        result.descriptions.push_back(NameDescription{number, std::move(entry.description), entry.downloads,
                                                      std::move(entry.date), line, entry.cut ? line : 0, false});
      }
      for (const ReadNameLike& line : part.name_like) {
        result.warnings.push_back(name_like_warning(path, lines_before + line.line, line));
      }
      lines_before += part.lines;
    }
    result.from_files_bbs = result.descriptions.size();
    tell_unmatched(listing, path, unmatched, result);
  }

  if (const DirectoryEntry* file = find_ignoring_case(listing, kDescriptIon)) {
    result.descript_ion_path = path_in(listing.path, file->name);
    Result<std::string> bytes = read_whole_file(listing, file->name);
    if (!bytes.ok()) return bytes.failure();
    std::vector<bool> seen(result.names.size(), false);
    read_descript_ion(bytes.value(), &result.names, [&](const DescriptionEntryView& entry) {
      if (is_description_file_name(entry.name)) return;
      const std::size_t number = entry.name_number;
      if (number == CaseFoldedNames::npos || seen[number]) return;
      seen[number] = true;
      std::size_t& described = result.description_of_name[number];
      if (described == CaseFoldedNames::npos) {
        described = result.descriptions.size();
        result.descriptions.push_back(NameDescription{number, std::string(entry.description), std::nullopt, {}, 0,
                                                      entry.cut ? entry.line : 0, true, true});
      } else if (NameDescription& kept = result.descriptions[described]; kept.description.empty()) {
        kept.description = entry.description;
        kept.cut_at_line = entry.cut ? entry.line : 0;
        kept.cut_in_descript_ion = true;
        kept.from_descript_ion = true;
      }
    });
  }
  return result;
}
