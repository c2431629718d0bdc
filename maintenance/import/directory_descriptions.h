#pragma once
// The description files of one directory (FILES.BBS, DESCRIPT.ION), read and matched
// to the directory's regular files:
//   - The regular files are numbered by name ignoring ASCII case (CaseFoldedNames):
//     files whose names differ only in case share one number. The description files
//     are found whatever the case of their own names.
//   - Each entry is matched to the number of its name, in file order; in each
//     description file the first entry of a name counts. A large FILES.BBS is read in
//     parts by several threads (cut_files_bbs), and their entries matched afterwards.
//   - A name's description is its FILES.BBS entry's; when that is missing or empty,
//     its DESCRIPT.ION entry's. The download counter comes from FILES.BBS only.
//   - Entries that name a description file are no files of the area and are passed
//     over. A FILES.BBS entry for a name that is no regular file of the directory is
//     reported (unmatched), with the near name of a file that FILES.BBS does not
//     describe when there is one (near_name.h), unless it names a directory that the
//     import walks; a DESCRIPT.ION entry for one is passed over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/common/case_folded_names.h"
#include "maintenance/common/result.h"
#include "maintenance/import/directory_listing.h"

/// FILES.BBS, DESCRIPT.ION and FILE_ID.DIZ describe files; they are not files of an area.
bool is_description_file_name(std::string_view name);

/// The description of one name, as the description files give it.
struct NameDescription {
  std::size_t name = 0;  ///< the name's number
  std::string description;
  std::optional<std::int64_t> downloads;  ///< from a download counter in FILES.BBS
  std::string written_date;  ///< the date on its FILES.BBS entry line, as written; empty for none
  int files_bbs_line = 0;    ///< the line of its FILES.BBS entry; 0 for none
  /// The description was cut at kLongestDescription: at this line of FILES.BBS, or
  /// of DESCRIPT.ION when `cut_in_descript_ion`; 0 when it is whole.
  int cut_at_line = 0;
  bool cut_in_descript_ion = false;
  bool from_descript_ion = false;  ///< the description is DESCRIPT.ION's (FILES.BBS gave none)
};

struct DirectoryDescriptions {
  /// The names of the directory's regular files.
  CaseFoldedNames names;
  /// For each entry of the listing, the number of its name in `names`;
  /// CaseFoldedNames::npos for an entry that is no regular file.
  std::vector<std::size_t> name_of_entry;
  /// First the descriptions of the names that FILES.BBS describes, in its order
  /// (`from_files_bbs` of them), then those of names that only DESCRIPT.ION describes.
  std::vector<NameDescription> descriptions;
  std::size_t from_files_bbs = 0;
  /// For each name, the index of its description in `descriptions`; npos for none.
  std::vector<std::size_t> description_of_name;
  /// FILES.BBS entries that name no regular file of the directory: one line each.
  std::vector<std::string> unmatched;
  /// Other warnings about the description files (text after a Ctrl-Z, a FILES.BBS
  /// line read as a ruler or continuation that names a file): one line each.
  std::vector<std::string> warnings;
  /// The paths of the description files read; empty for none.
  std::string files_bbs_path;
  std::string descript_ion_path;
};

/// "PATH:LINE: NAME: description longer than 65536 bytes, cut": the warning about a
/// description of `description` (of the name `name`) that was cut, if it was.
std::optional<std::string> cut_description_warning(const DirectoryDescriptions& descriptions,
                                                   const NameDescription& description, std::string_view name);

/// Numbers the directory's regular files and reads its FILES.BBS and DESCRIPT.ION, if
/// it has them. A description file that is there but cannot be read is a failure.
/// `walks_directories`: the import takes the files of the subdirectories too, and an
/// entry that names one is no entry of a missing file.
Result<DirectoryDescriptions> read_directory_descriptions(const DirectoryListing& listing,
                                                          bool walks_directories = false);
