#include "maintenance/archives/archive_reading.h"

#include "maintenance/archives/helper_reading.h"
#include "maintenance/archives/library_reading.h"

namespace {

using Outcome = ArchiveContents::Outcome;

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

  // The library cannot read the file. Damage is final, except in a RAR, of which the
  // library lacks parts (old versions, some methods), and in a program, which the
  // library may take for an archive it is not.
  const bool damaged = library.archive == LibraryReading::Archive::damaged;
  if (damaged && library.format != LibraryReading::Format::rar && signature != ArchiveSignature::program) {
    contents.outcome = Outcome::broken_archive;
    contents.reason = library.reason;
    return contents;
  }
  if (signature == ArchiveSignature::may_hold_archive) return contents;
  if (!helpers) {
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
  } else if (helped.outcome == Outcome::not_an_archive) {
    helped.outcome = Outcome::broken_archive;
    helped.reason = library.reason;
  }
  return helped;
}
