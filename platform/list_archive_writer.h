#pragma once
// The ZIP copy of a list, for callers who would rather download less: the list under
// its own name and a FILE_ID.DIZ that says what it is, both deflated.
//
// It is written and replaced as a list is (list_file_writer.h: beside the old one,
// synced, renamed, its mode kept, the link rule), and its list member is made from
// the list's bytes as the list's own writer writes them, deflated on several threads
// (parallel_deflate.h) while the list is written. The list member comes first; its
// local header is given its date, CRC and sizes once the list is complete, so that
// the archive needs no data descriptor. FILE_ID.DIZ, whose text is known only then,
// follows, and then the central directory. Both members carry the time the list was
// begun, as MS-DOS times do, in local time. The archive is a plain ZIP of version 2.0,
// for the old unzippers of callers' systems too: without ZIP64, so a list or an
// archive of 4 GiB or more cannot be zipped, and the archive fails.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/local_time.h"

namespace platform {

class ListArchiveWriter {
 public:
  /// The deflate level of both members.
  static constexpr int kLevel = 1;

  /// Prepares to replace the archive at `path` as ListFileWriter::create does (the
  /// same refusals, `keep` the same), its list member named `list_name`, the list
  /// deflated on `threads` threads (0: on the calling thread). Empty when the new
  /// archive cannot be created.
  static std::optional<ListArchiveWriter> create(std::string_view path, std::string list_name,
                                                 const std::vector<std::string>& keep, int threads);

  ListArchiveWriter(ListArchiveWriter&&) noexcept;
  ListArchiveWriter& operator=(ListArchiveWriter&&) noexcept;
  /// Discards the new archive unless it was put in place.
  ~ListArchiveWriter();

  /// The list's bytes, in order, as they are written. False once the archive has failed.
  bool add(std::string_view list_bytes);
  /// True once anything has failed; the archive is given up then.
  bool failed() const;

  /// Ends the list's member, adds FILE_ID.DIZ with `description` (its bytes as they
  /// are), both members dated `when`, writes the directory, and flushes and syncs the
  /// new archive, which then waits for put_in_place(). False on any failure, and the
  /// new archive is discarded.
  bool finish(std::string_view description, const LocalTime& when);
  /// Renames the finished archive over the old one. False when that fails.
  bool put_in_place();

 private:
  struct Impl;
  explicit ListArchiveWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

/// The MS-DOS date and time (date in the high 16 bits) of a local time; years before
/// 1980 give 1 January 1980, years after 2107 the last day of 2107.
std::uint32_t dos_date_time(const LocalTime& time);

}  // namespace platform
