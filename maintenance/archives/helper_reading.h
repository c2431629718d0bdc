#pragma once
// Archives read by the helper programs, for what libarchive cannot read. Each helper
// gets the archive as the open file /dev/fd/3, never by its name, and nothing of what
// the archive holds reaches its command line where it could be read as an option or a
// pattern:
//   - `lsar -j -nr` lists the archive's members (lsar_listing.h), its times printed in
//     UTC whatever the machine's zone (GNUSTEP_TZ), their dates read as their formats
//     store them (listed_dates.h); they are taken in its order (member_survey.h), and
//     `unar -o - -i` unpacks the FILE_ID.DIZ chosen by its index to standard output
//     (what it gives must be the member's listed size: unar ends well when a member
//     fails to unpack to standard output). When the date is wanted, every member is
//     listed, and that listing tells the FILE_ID.DIZ too when it is whole; else only
//     the members named like a FILE_ID.DIZ are listed, so that an archive of many
//     members still has its FILE_ID.DIZ listed within the output cap. -nr: an archive
//     inside the archive is not opened.
//   - `unzip -p` unpacks one ZIP member by its name; unzip takes a name for a pattern
//     and one that begins with '-' for options, so such names are left to unar, and so
//     is a member whose unpacked bytes are not its listed size (two members of one name).
// Each run is bounded (helper_run.h), all of them together by the reading's deadline:
// a listing longer than the output cap gives the members listed before the cut, and no
// date; an unpacked FILE_ID.DIZ longer than the cap is cut there.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "maintenance/archives/archive_contents.h"

using Deadline = std::chrono::steady_clock::time_point;

/// The archive open at `fd` as lsar lists it and unar unpacks it. not_an_archive when
/// lsar knows no format of it and says so; broken_archive when lsar says it is damaged
/// or fails.
ArchiveContents read_with_helpers(const ArchiveTools& tools, int fd, bool want_date, Deadline deadline);

/// The ZIP member `member` of the archive open at `fd`, `size` bytes as listed, unpacked
/// by unzip; nullopt when unzip is not installed, the name could be taken for anything
/// but itself, unzip fails, or what it gives is not `size` bytes.
std::optional<ArchiveContents> unpack_with_unzip(const ArchiveTools& tools, int fd, const std::string& member,
                                                 std::int64_t size, Deadline deadline);
