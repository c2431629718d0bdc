#pragma once
// The listing that `lsar -j` prints of an archive, read from its JSON:
//   - "lsarFormatName" or "lsarContents" says that lsar recognised the archive; without
//     them the file is no archive that lsar knows;
//   - "lsarError" other than 0 says that the archive is damaged (what was listed before
//     the damage is still given);
//   - each object of "lsarContents" is a member: its "XADIndex" (what `unar -i` takes),
//     "XADFileName" (UTF-8), whether it is a directory, link or resource fork, its
//     size "XADFileSize", its time "XADLastModificationDate", whose form is
//     "YYYY-MM-DD HH:MM:SS +ZZZZ", and what tells how its format stored that time
//     (listed_dates.h): "ARJOS", "LHAHeaderLevel", "LHAOS", "ZipLocalDate".
// The text may be cut short (the helper's output is capped): the members whose objects
// are complete are given, and `complete` is false.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// A time as lsar prints it, in the zone it runs in.
struct ListedTime {
  std::string date;  ///< 'YYYY-MM-DD', as printed
  int hour = 0;
  int minute = 0;
  int second = 0;
  int offset_minutes = 0;  ///< of the zone it is printed in, east of UTC

  /// The moment it names, in seconds since 1970.
  std::int64_t moment() const;
  bool operator==(const ListedTime&) const = default;
};

struct ListedMember {
  std::size_t index = 0;
  std::string name;
  bool regular = true;                  ///< not a directory, link or resource fork
  std::optional<long long> size;        ///< "XADFileSize": its bytes unpacked
  std::optional<ListedTime> modified;   ///< "XADLastModificationDate"
  std::optional<long long> arj_os;      ///< "ARJOS": the system that made an ARJ member
  std::optional<long long> lha_level;   ///< "LHAHeaderLevel" of an LZH member
  std::optional<long long> lha_os;      ///< "LHAOS": the system that made an LZH member
  std::optional<long long> zip_dos_time;  ///< "ZipLocalDate": a ZIP member's DOS date and time
};

struct LsarListing {
  bool recognised = false;
  std::string format;
  long long error = 0;
  bool complete = false;
  std::vector<ListedMember> members;
};

LsarListing parse_lsar_listing(std::string_view json);
