#pragma once
// Archives read by the helper programs, for what libarchive cannot read:
//   - `lsar -j -nr` lists the archive's members named like a FILE_ID.DIZ (lsar_listing.h);
//     they are taken in its order (member_survey.h), and `unar -o - -i` unpacks the one
//     chosen by its index to standard output. For the date, a second listing gives every
//     member. -nr: an archive inside the archive is not opened.
//   - `unzip -p` unpacks one ZIP member by its name.
// Each run is bounded (helper_run.h): a listing longer than the output cap gives the
// members listed before the cut, and no date; an unpacked FILE_ID.DIZ longer than the
// cap is cut there.
#include <optional>
#include <string>

#include "maintenance/archives/archive_contents.h"

/// The archive as lsar lists it and unar unpacks it. not_an_archive when lsar knows no
/// format of it and says so; broken_archive when lsar says it is damaged or fails.
ArchiveContents read_with_helpers(const ArchiveTools& tools, const std::string& path, bool want_date);

/// The ZIP member `member` unpacked by unzip, or nullopt when unzip is not installed,
/// the name holds pattern characters, or unzip fails.
std::optional<ArchiveContents> unpack_with_unzip(const ArchiveTools& tools, const std::string& path,
                                                 const std::string& member);
