/*
 * Turns a listed time into the member's date by first settling how the format stored it.
 * stored_time chooses by format name, and for ARJ, LZH and Zip also by the member's own fields.
 * listed_date then converts a moment to the local zone, or takes a wall clock's date as printed.
 */
#include "maintenance/archives/listed_dates.h"

#include <cstdint>

#include "maintenance/common/calendar.h"
#include "maintenance/common/local_date.h"

namespace {

constexpr char kMadeOnUnix = 'U';  // LHAOS
constexpr long long kArjMadeOnUnix = 2;  // ARJOS

/// Whether `time` is the DOS date and time `packed` (date in the high 16 bits).
bool is_dos_time(long long packed, const ListedTime& time) {
  // 711220160 has the high half 10852, which is year 21 after 1980, month 3, day 4, and the low
  // half 23488, which is 11:30:00. Seconds are stored halved, so an odd listed second never
  // matches.
  const auto value = static_cast<std::uint32_t>(packed);
  const unsigned date = value >> 16;
  const unsigned clock = value & 0xFFFF;
  return iso_date(1980 + static_cast<int>(date >> 9), static_cast<int>((date >> 5) & 15),
                  static_cast<int>(date & 31)) == time.date &&
         static_cast<int>(clock >> 11) == time.hour && static_cast<int>((clock >> 5) & 63) == time.minute &&
         static_cast<int>(clock & 31) * 2 == time.second;
}

}  // namespace

StoredTime stored_time(std::string_view format, const ListedMember& member) {
  for (const std::string_view of_moments : {"7-Zip", "Tar", "Cpio", "Ar", "XAR", "ISO 9660", "RAR 5"}) {
    if (format == of_moments) return StoredTime::moment;
  }
  if (format == "ARJ") return member.arj_os == kArjMadeOnUnix ? StoredTime::moment : StoredTime::wall_clock;
  if (format == "LZH") {
    const bool moment = member.lha_level == 2 || (member.lha_level == 1 && member.lha_os == kMadeOnUnix);
    return moment ? StoredTime::moment : StoredTime::wall_clock;
  }
  // Without both times there is nothing to compare, and the wall clock below applies.
  if (format == "Zip" && member.zip_dos_time && member.modified &&
      !is_dos_time(*member.zip_dos_time, *member.modified)) {
    return StoredTime::moment;
  }
  return StoredTime::wall_clock;
}

std::optional<std::string> listed_date(std::string_view format, const ListedMember& member) {
  if (!member.modified) return std::nullopt;
  if (stored_time(format, member) == StoredTime::moment) return local_date(member.modified->moment());
  return member.modified->date;
}
