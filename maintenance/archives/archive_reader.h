#pragma once
// What an import learns from a file that may be an archive: its FILE_ID.DIZ and the date
// of its newest member.
//   - The file is opened relative to the directory it was found in, following only the
//     links that the link rule allows (platform/safe_path_walk.h), without waiting on
//     a FIFO or device, and read only if it is a regular file.
//   - It goes to the readers only when its first bytes are those of an archive, or of
//     a program or compressed stream that may hold one (archive_signature.h). A file
//     named like an archive whose bytes are none is a broken archive, and not read.
//   - The readers (archive_reading.h) run in reader processes, bounded in memory and
//     time (reader_process.h), which get the file as it was opened here.
#include <fcntl.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/archives/archive_contents.h"
#include "maintenance/archives/reader_process.h"
#include "maintenance/common/console.h"

/// One per import: it reads the archives and remembers the files that went without unar.
/// read() may be called by several threads at once.
class ArchiveReader {
 public:
  explicit ArchiveReader(ArchiveTools tools);

  /// What the file is, as read() tells it before any reader: its contents when that
  /// says all (no archive, or one that cannot be opened), else nullopt.
  std::optional<ArchiveContents> examine(int directory, const std::string& name) const;
  /// Readers for `archives` archives about to be read; to be called while the process
  /// has a single thread (ReaderProcesses::prepare).
  void prepare(std::size_t archives) { readers_.prepare(archives); }
  /// Lets the reader processes end once no more archives are to be read.
  void finish() { readers_.finish(); }

  /// The file `name` in the directory open at `directory` (a descriptor, or AT_FDCWD
  /// with a path for `name`), named `path` in messages. `want_date` asks for
  /// newest_date, which takes every member's header; without it the reading may stop
  /// at a FILE_ID.DIZ at the archive's root.
  ArchiveContents read(int directory, const std::string& name, const std::string& path, bool want_date = false);
  /// The file at `path`.
  ArchiveContents read(const std::string& path, bool want_date = false) {
    return read(AT_FDCWD, path, path, want_date);
  }

  /// The files that went without their FILE_ID.DIZ or date because unar is missing, in
  /// the order of their paths.
  std::vector<std::string> without_unar() const;
  /// Warns once, naming the package and those files, when there are any.
  void report(Console& console) const;

 private:
  void went_without_unar(const std::string& path);

  ArchiveTools tools_;
  ReaderProcesses readers_;
  mutable std::mutex without_unar_mutex_;
  std::vector<std::string> without_unar_;
};
