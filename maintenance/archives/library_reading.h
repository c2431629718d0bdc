#pragma once
// An archive read in this process with libarchive, the first of the readers: every
// archive format and compression filter the library knows (not mtree, which takes any
// text file for a listing).
//   - The members are taken in the archive's order (member_survey.h); the FILE_ID.DIZ
//     is read up to kLongestDizBytes.
//   - Reading stops when its time runs out: a bomb or a huge archive costs no more.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "maintenance/descriptions/description_text.h"

inline constexpr std::size_t kLongestDizBytes = kLongestDescription;

struct LibraryReading {
  enum class Archive {
    read,          ///< listed to its end (or to its root FILE_ID.DIZ when no date is wanted)
    unrecognised,  ///< no format of the library's
    damaged,       ///< a format of the library's, but its structure is broken, or
                   ///< reading it took too long: `reason`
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
  std::string text;
  bool text_cut = false;
  std::string reason;
  std::optional<std::string> newest_date;  ///< 'YYYY-MM-DD' local time, when want_date
};

/// Reads the archive open at `fd` (from its start); `want_date` asks for every member's
/// header, else reading may stop at a FILE_ID.DIZ at the root.
LibraryReading read_with_library(int fd, bool want_date, std::chrono::milliseconds time);
