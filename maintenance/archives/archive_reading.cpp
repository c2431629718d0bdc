#include "maintenance/archives/archive_reading.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include "maintenance/archives/helper_reading.h"
#include "maintenance/archives/library_reading.h"

namespace {

using Outcome = ArchiveContents::Outcome;

// A ZIP ends with its end record: 22 bytes, after which only its comment of at most
// 65,535 bytes may follow.
constexpr std::string_view kZipEndMark("PK\x05\x06", 4);
constexpr std::size_t kZipEndRecordBytes = 22;
constexpr std::size_t kZipEndSearchBytes = kZipEndRecordBytes + 65535;

/// Whether the ZIP open at `fd` has its end record. lsar lists a ZIP without one from
/// its members' own headers, so that one cut short after a member seems whole to it.
bool has_zip_end_record(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || status.st_size < static_cast<off_t>(kZipEndRecordBytes)) return false;
  const auto size = static_cast<std::size_t>(status.st_size);
  const std::size_t tail_size = std::min(size, kZipEndSearchBytes);
  std::string tail(tail_size, '\0');
  std::size_t have = 0;
  while (have < tail_size) {
    const ssize_t got = pread(fd, tail.data() + have, tail_size - have, static_cast<off_t>(size - tail_size + have));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    have += static_cast<std::size_t>(got);
  }
  const std::size_t mark = tail.rfind(kZipEndMark, tail_size - kZipEndRecordBytes);
  return mark != std::string::npos;
}

/// Whether the helpers read the archive to its end, its FILE_ID.DIZ too when it has one.
bool read_whole(const ArchiveContents& helped) {
  return helped.outcome == Outcome::found || helped.outcome == Outcome::none || helped.outcome == Outcome::not_text;
}

}  // namespace

ArchiveContents read_open_archive(int fd, ArchiveSignature signature, bool want_date, const ArchiveTools& tools) {
  ArchiveContents contents;
  const Deadline deadline = std::chrono::steady_clock::now() + tools.time;
  LibraryReading library = read_with_library(fd, want_date, deadline);
  if (library.out_of_memory || library.too_long) {
    contents.outcome = Outcome::broken_archive;
    contents.reason = library.out_of_memory ? needs_more_memory_than(tools.memory_bytes) : took_longer_than(tools.time);
    return contents;
  }
  const bool helpers = !tools.lsar.empty() && !tools.unar.empty();
  if (library.archive == LibraryReading::Archive::read) {
    contents.newest_date = library.newest_date;
    switch (library.diz) {
      case LibraryReading::Diz::none:
        contents.outcome = Outcome::none;
        return contents;
      case LibraryReading::Diz::found:
        set_description(contents, library.text, library.text_cut);
        return contents;
      case LibraryReading::Diz::encrypted:
        contents.outcome = Outcome::member_unusable;
        contents.reason = library.reason;
        return contents;
      case LibraryReading::Diz::unusable:
        break;
    }
    // A member stored with a method that the library lacks.
    if (library.format == LibraryReading::Format::zip) {
      if (std::optional<ArchiveContents> unzipped =
              unpack_with_unzip(tools, fd, library.diz_name, library.diz_size, deadline)) {
        unzipped->newest_date = library.newest_date;
        return *unzipped;
      }
    }
    if (!helpers) {
      contents.outcome = Outcome::needs_unar;
      contents.reason = library.reason;
      return contents;
    }
    ArchiveContents helped = read_with_helpers(tools, fd, false, deadline);
    helped.newest_date = library.newest_date;
    if (helped.outcome != Outcome::found) {
      helped.outcome = Outcome::member_unusable;
      helped.reason = library.reason + "; " + helped.reason;
    }
    return helped;
  }

  // The library cannot read the file: the helpers try it before it is called damaged.
  // They read formats that the library lacks, parts of RAR that it lacks (old
  // versions, some methods), and archives that it rejects though they are whole (a ZIP
  // with a malformed extra field). A program may be taken by the library for an
  // archive it is not.
  const bool damaged = library.archive == LibraryReading::Archive::damaged;
  const bool rejected = damaged && library.format != LibraryReading::Format::rar && signature != ArchiveSignature::program;
  ArchiveContents broken;
  broken.outcome = Outcome::broken_archive;
  broken.reason = library.reason;
  if (signature == ArchiveSignature::may_hold_archive) return damaged ? broken : contents;
  if (!helpers) {
    if (rejected) return broken;
    if (signature == ArchiveSignature::program) return contents;
    contents.outcome = Outcome::needs_unar;
    contents.reason = library.reason;
    return contents;
  }
  ArchiveContents helped = read_with_helpers(tools, fd, want_date, deadline);
  if (signature == ArchiveSignature::program) {
    // A program that no reader reads, or that makes lsar fail, is simply a program.
    if (helped.outcome == Outcome::broken_archive && library.archive == LibraryReading::Archive::unrecognised) {
      return ArchiveContents{};
    }
  } else if (rejected) {
    // What the library rejects counts as read only when the helpers read all of it.
    if (!read_whole(helped) || (library.format == LibraryReading::Format::zip && !has_zip_end_record(fd))) {
      return broken;
    }
  } else if (helped.outcome == Outcome::not_an_archive) {
    return broken;
  }
  return helped;
}
