#pragma once
// The date of a member that lsar lists, read as its format stores the member's time.
// lsar prints every time in the zone it runs in (the helpers run it in UTC,
// helper_reading.h): a time that the format stores as a moment (Unix or Windows time)
// comes as that moment, and one that the format stores as the wall clock of the machine
// that made the archive (DOS date and time) comes as that wall clock, taken to be in
// lsar's zone. The date of a member is then, as the library's readings give it:
//   - of a moment: its local date under TZ, like a file's modification time;
//   - of a wall clock: the date on that clock.
// Which one a member's time is, by the format's name in the listing, as lsar 1.10 reads
// them:
//   - moments: 7-Zip, Tar, Cpio, Ar, XAR, ISO 9660, RAR 5;
//   - ARJ: a moment when the member was made on Unix ("ARJOS" 2), else a wall clock;
//   - LZH: a moment in a level 2 header, and in a level 1 header made on Unix ("LHAOS"
//     'U', which holds the Unix time as well), else a wall clock;
//   - Zip: a wall clock, unless lsar gives another time than the member's DOS time
//     ("ZipLocalDate"): that is the moment of its extended timestamp;
//   - every other format (ARC, PAK, ZOO, RAR before 5, ACE, CAB, ...): a wall clock.
#include <optional>
#include <string>
#include <string_view>

#include "maintenance/archives/lsar_listing.h"

enum class StoredTime { wall_clock, moment };

/// How the member's time was stored, in an archive of `format` ("lsarFormatName").
StoredTime stored_time(std::string_view format, const ListedMember& member);

/// The member's date, 'YYYY-MM-DD'; nullopt when lsar lists no time of it.
std::optional<std::string> listed_date(std::string_view format, const ListedMember& member);
