#pragma once
// What an import learns from a file that may be an archive, whichever reader read it,
// and the helper programs the readers may use.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "maintenance/archives/helper_run.h"

struct ArchiveContents {
  enum class Outcome {
    found,            ///< `description` holds the FILE_ID.DIZ (possibly empty)
    none,             ///< an archive without FILE_ID.DIZ
    member_unusable,  ///< a FILE_ID.DIZ is there, but no reader can unpack it: `reason`
    broken_archive,   ///< an archive (or a file named like one) that cannot be read: `reason`
    needs_unar,       ///< an archive that only unar reads, and unar is not installed
    not_an_archive,   ///< neither its bytes nor its name make it an archive
  };
  Outcome outcome = Outcome::not_an_archive;
  std::string description;  ///< normalised (description_text.h)
  bool description_cut = false;  ///< the FILE_ID.DIZ was longer than 64 KiB and was cut
  std::string reason;
  std::optional<std::string> newest_date;  ///< 'YYYY-MM-DD', local time; when asked for and listed
};

/// Makes `contents` found, with `bytes` (a FILE_ID.DIZ as read) normalised.
void set_description(ArchiveContents& contents, std::string_view bytes, bool cut);

/// The helper programs and the time each reading may take.
struct ArchiveTools {
  std::string lsar;   ///< full paths; empty when not installed
  std::string unar;
  std::string unzip;
  HelperLimits limits;  ///< for each run of a helper
  std::chrono::milliseconds library_time{15000};

  /// The helpers found in PATH.
  static ArchiveTools from_path();
};
