#pragma once
// What an import learns from a file that may be an archive, whichever reader read it,
// the helper programs the readers may use, and the bounds of every reading.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "maintenance/archives/helper_run.h"

struct ArchiveContents {
  enum class Outcome {
    found,            ///< `description` holds the FILE_ID.DIZ (possibly empty)
    none,             ///< an archive without FILE_ID.DIZ
    member_unusable,  ///< a FILE_ID.DIZ is there, but no reader can unpack it: `reason`
    broken_archive,   ///< an archive (or a file named like one) that cannot be read, or
                      ///< not within the bounds of a reading: `reason`
    needs_unar,       ///< an archive that only unar reads, and unar is not installed
    not_text,         ///< its FILE_ID.DIZ is not text (diz_text.h): `reason`
    not_an_archive,   ///< neither its bytes nor its name make it an archive
  };
  Outcome outcome = Outcome::not_an_archive;
  std::string description;  ///< normalised (description_text.h)
  bool description_cut = false;  ///< the FILE_ID.DIZ was longer than 64 KiB and was cut
  std::string reason;
  std::optional<std::string> newest_date;  ///< 'YYYY-MM-DD', local time; when asked for and listed
};

/// Makes `contents` found, with `bytes` (a FILE_ID.DIZ as read) normalised; not_text,
/// without a description, when they are not text.
void set_description(ArchiveContents& contents, std::string_view bytes, bool cut);

/// The helper programs and the bounds of the readings.
struct ArchiveTools {
  std::string lsar;   ///< full paths; empty when not installed
  std::string unar;
  std::string unzip;
  /// The program whose processes read the archives (reader_process.h): this program
  /// itself. Empty: none, and no archive is read.
  std::string reader_program;
  /// Each helper run's output cap and address space; its time is what is left of `time`.
  HelperLimits limits;
  /// The whole reading of one archive, by every reader it takes.
  std::chrono::milliseconds time{15000};
  /// The address space that a process reading archives may map for its readings.
  std::size_t memory_bytes = std::size_t{256} << 20;
  /// How many archives are read at once, each by a process of its own.
  std::size_t readers = 4;

  /// The helpers found in PATH, no reader program.
  static ArchiveTools from_path();
  /// The same, with this program as the reader program.
  static ArchiveTools for_this_program();
};

/// "took longer than 15 s": the reason of a reading stopped when its time ran out.
std::string took_longer_than(std::chrono::milliseconds time);
/// "needs more memory than allowed: 256 MiB": of one that its memory could not hold.
std::string needs_more_memory_than(std::size_t bytes);
