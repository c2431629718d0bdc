#pragma once
// The listing that `lsar -j` prints of an archive, read from its JSON:
//   - "lsarFormatName" or "lsarContents" says that lsar recognised the archive; without
//     them the file is no archive that lsar knows;
//   - "lsarError" other than 0 says that the archive is damaged (what was listed before
//     the damage is still given);
//   - each object of "lsarContents" is a member: its "XADIndex" (what `unar -i` takes),
//     "XADFileName" (UTF-8), whether it is a directory, link or resource fork, its
//     size "XADFileSize", and the date of "XADLastModificationDate", whose form is
//     "YYYY-MM-DD HH:MM:SS +ZZZZ".
// The text may be cut short (the helper's output is capped): the members whose objects
// are complete are given, and `complete` is false.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ListedMember {
  std::size_t index = 0;
  std::string name;
  bool regular = true;              ///< not a directory, link or resource fork
  std::optional<long long> size;    ///< "XADFileSize": its bytes unpacked
  std::optional<std::string> date;  ///< 'YYYY-MM-DD'
};

struct LsarListing {
  bool recognised = false;
  std::string format;
  long long error = 0;
  bool complete = false;
  std::vector<ListedMember> members;
};

LsarListing parse_lsar_listing(std::string_view json);
