#pragma once
// The one read of the file base behind a run's lists: every listed area's files, each
// read once, handed to every consumer (a list; anything else made of the areas' files)
// area by area in the order of the area list, all from the one moment of the base at
// which its readers were opened.
//
// With one reader everything happens on the calling thread, file by file. With more,
// each reader reads whole areas on a thread of its own, a few areas ahead, and each
// consumer makes its part of an area there (formatting, counting); the parts are
// delivered one at a time in the area list's order, by the calling thread or, as the
// plan says, by the readers, so what a consumer hands on (list bytes, console
// messages) comes in the same order as with one reader. A part that grows beyond a
// limit is delivered in pieces once its area is next, so memory stays bounded however
// large an area is. Every thread has ended when the walk returns.
//
// The library calls of one area, on the reader that reads it: list_first, file_area
// (does the area have files?), then while the last positioning call gave 0 and a fresh
// file_area is the area's number: listable, newer() when the walk asks for it; for a
// file to list file_size twice, name, date, description, uploader, downloads,
// file_size (with the whole values each after its cut one where that may have been
// cut: a name or description that fills its buffer, a count at the limit of 32 bits;
// and the upload time and the directory after the downloads); then list_next.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "config/area_list.h"
#include "filebase/file_base_access.h"

/// The values of one listable file as the walk reads them from the file base: views
/// into the reader's buffers, valid until the reader moves on.
struct FileBlockValues {
  std::string_view name;
  std::uint32_t packed_date = 0;  // MS-DOS date in the low 16 bits; the rest is ignored
  std::int32_t downloads = 0;
  std::int64_t size = 0;
  std::string_view uploader;
  std::string_view description;  // as stored: each list lays it out as its DESCLAYOUT says
  // Where the walk was asked for them (the web pages): the name and the description
  // uncut (empty: `name`, `description`, which are then whole), the download count as
  // stored (none: `downloads`, likewise), the upload time, and the file's directory
  // below its import root.
  std::string_view whole_name = {};
  std::string_view whole_description = {};
  std::optional<std::int64_t> whole_downloads = {};
  std::int64_t uploaded = 0;
  std::string_view directory = {};
};

/// What one consumer makes of one listed area. begin, file and end are called on the
/// thread of the reader that reads the area; deliver one at a time, in the area list's
/// order, on the calling thread or a reader's (each delivery happens after the one
/// before it has returned, also when another thread makes it).
class AreaPart {
 public:
  virtual ~AreaPart() = default;
  /// The area's listing has begun; `has_files`: it stands on a file of the area.
  virtual void begin(bool has_files) = 0;
  /// Any file of the area, listable or not, before file(); `newer`: the library finds
  /// it newer than the walk's second cut-off (always true when the walk has none).
  virtual void any_file(bool newer) = 0;
  /// A listable file.
  virtual void file(const FileBlockValues& values, bool newer) = 0;
  /// After the area's last file.
  virtual void end() = 0;
  /// Bytes held for delivery.
  virtual std::size_t held() const = 0;
  /// Hands on what it holds so far; false: the consumer has stopped (its output
  /// failed), and nothing more is asked of it.
  virtual bool deliver() = 0;
};

class WalkConsumer {
 public:
  virtual ~WalkConsumer() = default;
  /// A new part for `area`; called on the reader's thread, so it only reads what does
  /// not change during the walk. `alone`: the walk has one reader and no thread, so
  /// the part may write through at once.
  virtual std::unique_ptr<AreaPart> part(const AreaRecord& area, bool alone) = 0;
  /// True once the consumer has stopped; its parts are then skipped.
  virtual bool stopped() const = 0;
  /// The walk has read every listed area and every part has been delivered and is
  /// gone: what the consumer makes of the whole may begin (while the caller of the
  /// walk goes on, for instance puts its lists in place). Called on the calling thread
  /// before the walk returns, only when it is complete and the consumer not stopped.
  virtual void walk_complete() {}
};

struct WalkPlan {
  std::uint32_t cutoff = 0;         // handed to list_first
  bool ask_newer = false;           // ask newer() of each listable file
  bool whole_values = false;        // ask the whole name, description and downloads and the upload time of each
                                    // listable file (the web pages)
  bool directories = false;         // ask each listable file's directory (the web pages' links)
  std::size_t piece_bytes = 1024 * 1024;  // a part holding more is delivered in pieces
  int window_per_reader = 2;        // areas read ahead, per reader
  // With several readers: the readers deliver the parts themselves, and the calling
  // thread only waits (for a run with no processor for it beside the readers' own).
  bool readers_deliver = false;
};

enum class WalkEnd { complete, read_failed, stopped };

/// Walks the listed areas of `areas` on the open readers of `base`. Ends early when
/// the base cannot be read (after delivering the parts up to and including the area
/// that failed) or when every consumer has stopped; otherwise tells each consumer that
/// has not stopped that the walk is complete.
WalkEnd walk_listed_areas(FileBaseAccess& base, const AreaList& areas, const std::vector<WalkConsumer*>& consumers,
                          const WalkPlan& plan);
