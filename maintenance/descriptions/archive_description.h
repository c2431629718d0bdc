#pragma once
// The FILE_ID.DIZ inside an archive, read with libarchive (zip and every other format
// and compression filter the library reads).
//   - The member is found whatever the case of its name; of several, the one nearest
//     the archive's root (fewest directories above it), the first of those in the
//     archive's order.
//   - Its text is normalised like every description (description_text.h); of a longer
//     member only the first kLongestDescription bytes are read, and it counts as cut.
//   - Asked for the date, the reader goes through every member's header (not their
//     data) and gives the local date (TZ) of the newest regular member's modification
//     time; ZIP and other archives of DOS stamp local times, read as such.
//   - A member that the library cannot unpack (an old compression method such as
//     "shrunk", encryption) leaves the archive without a description, with a reason.
//   - An archive that cannot be opened or whose structure is broken is reported as
//     such; the caller decides what that means.
#include <optional>
#include <string>
#include <string_view>

struct ArchiveDescription {
  enum class Outcome {
    found,            ///< `text` holds the description (possibly empty)
    none,             ///< the archive holds no FILE_ID.DIZ
    member_unusable,  ///< a FILE_ID.DIZ is there but cannot be unpacked: `reason`
    broken_archive,   ///< the archive cannot be read: `reason`
  };
  Outcome outcome = Outcome::none;
  std::string text;
  std::string reason;
  bool text_cut = false;                   ///< `text` is the start of a longer FILE_ID.DIZ
  std::optional<std::string> newest_date;  ///< 'YYYY-MM-DD'; none unless asked, or when no member has a date
};

/// Whether a file of this name is taken for an archive that may hold a FILE_ID.DIZ
/// (by its extension, ignoring case: .zip, .7z, .rar, .lzh, .tar.gz, ...).
bool is_archive_name(std::string_view name);

ArchiveDescription read_archive_description(const std::string& path, bool want_date = false);
