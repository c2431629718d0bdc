#pragma once
// What an import learns from a file that may be an archive: its FILE_ID.DIZ and the date
// of its newest member. The readers, in this order:
//   1. libarchive, in this process (library_reading.h);
//   2. for a ZIP member that the library cannot unpack (stored "shrunk", "reduced" or
//      "imploded"): `unzip -p` (Debian package unzip);
//   3. for an archive the library cannot read, and for such a member when unzip cannot
//      help: `lsar` lists it and `unar` unpacks its FILE_ID.DIZ (Debian package unar)
//      (helper_reading.h).
// A file goes to the readers only when its first bytes are those of an archive, or of a
// program or compressed stream that may hold one (archive_signature.h). A file named
// like an archive whose bytes are none is a broken archive, and not read.
#include <mutex>
#include <string>
#include <vector>

#include "maintenance/archives/archive_contents.h"
#include "maintenance/common/console.h"

/// One per import: it reads the archives and remembers the files that went without unar.
/// read() may be called by several threads at once.
class ArchiveReader {
 public:
  explicit ArchiveReader(ArchiveTools tools = ArchiveTools::from_path());

  /// The archive at `path`, its name being the part after the last slash. `want_date`
  /// asks for newest_date, which takes every member's header; without it the reading
  /// may stop at a FILE_ID.DIZ at the archive's root.
  ArchiveContents read(const std::string& path, bool want_date = false);

  /// The files that went without their FILE_ID.DIZ or date because unar is missing, in
  /// the order of their paths.
  std::vector<std::string> without_unar() const;
  /// Warns once, naming the package and those files, when there are any.
  void report(Console& console) const;

 private:
  void went_without_unar(const std::string& path);

  ArchiveTools tools_;
  mutable std::mutex without_unar_mutex_;
  std::vector<std::string> without_unar_;
};
