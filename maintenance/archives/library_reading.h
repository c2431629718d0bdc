#pragma once
// An archive read in this process with libarchive, the first of the readers: every
// archive format and compression filter the library knows (not mtree, which takes any
// text file for a listing).
//   - The members are taken in the archive's order (member_survey.h); the FILE_ID.DIZ
//     is read up to kLongestDizBytes.
//   - Reading stops when its time runs out, checked whenever the library asks for more
//     of the file; a reading that decodes much from little (concatenated streams) is
//     stopped by the process it runs in being ended (reader_process.h).
//   - A reading that the memory of its process cannot hold (the address space of a
//     reader is limited) fails as `out_of_memory`.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "maintenance/descriptions/description_text.h"

inline constexpr std::size_t kLongestDizBytes = kLongestDescription;

struct LibraryReading {
  enum class Archive {
    read,          ///< listed to its end (or to its FILE_ID.DIZ when no date is wanted)
    unrecognised,  ///< no format of the library's
    damaged,       ///< a format of the library's, but its structure is broken, or
                   ///< reading it took too long (`too_long`) or more memory than
                   ///< there is (`out_of_memory`): `reason`
  };
  enum class Diz {
    none,      ///< no FILE_ID.DIZ was listed
    found,     ///< `text` holds it (cut at kLongestDizBytes when `text_cut`)
    unusable,  ///< listed as `diz_name`, but the library cannot unpack it: `reason`
    encrypted, ///< listed, but encrypted: no reader can unpack it
  };
  Archive archive = Archive::unrecognised;
  Diz diz = Diz::none;
  enum class Format { other, zip, rar };
  Format format = Format::other;  ///< of an archive that the library recognised
  std::string diz_name;
  std::int64_t diz_size = -1;  ///< as listed; -1 when the archive does not say
  std::string text;
  bool text_cut = false;
  std::string reason;
  bool too_long = false;
  bool out_of_memory = false;
  std::optional<std::string> newest_date;  ///< 'YYYY-MM-DD' local time, when want_date
};

/// Reads the archive open at `fd` (from its start) until `deadline`; `want_date` asks
/// for every member's header, else reading may stop at the FILE_ID.DIZ.
LibraryReading read_with_library(int fd, bool want_date, std::chrono::steady_clock::time_point deadline);
