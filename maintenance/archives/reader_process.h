#pragma once
// Archives are read in processes of their own (this program started again as a
// reader), so that no archive can take the import's memory or time:
//   - a reader may map ArchiveTools::memory_bytes beyond what it has when it starts
//     (the program's own libraries, or, for a copy of the import, the import's
//     mappings, which it shares), and each helper program it runs as much in all; a
//     reading that needs more fails there ("needs more memory than allowed") and the
//     import goes on without that FILE_ID.DIZ;
//   - at most ArchiveTools::readers archives are read at once, each by one reader,
//     which runs the helpers that archive needs itself: the readings of an import
//     together never hold more than that many readers and helpers;
//   - a reading not done within ArchiveTools::time ends with its reader ("took longer
//     than 15 s"), whatever it was doing: the library may decode gigabytes from one
//     block of the file without asking for the next;
//   - a reader gets the archive as the descriptor that the import opened, never by
//     its name, and hands it on to its helpers the same way (helper_run.h).
// A reader, once started, serves the next archives too. Before the import reads a
// number of archives it makes readers for them (prepare): copies of itself, which
// are ready at once (a program started anew loads its libraries first); during the
// readings another starts, this program run anew, only when every reader has been
// busy for a while. A reader ends when the import closes its socket. At a stop signal (stop_signals.h) the import
// ends the readers it waits for: one that runs a helper kills it and removes its
// directory first, any other ends at once.
#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <vector>

#include "maintenance/archives/archive_contents.h"
#include "maintenance/archives/archive_signature.h"
#include "platform/file_descriptor.h"

/// Whether this process was started as a reader (by ReaderProcesses).
bool is_archive_reader(int argc, char** argv);
/// A reader's work: reads the archives that come on its socket until the import closes
/// it. Its exit status.
int run_archive_reader(int argc, char** argv);

/// Whether this build limits the readers' address space. A build with AddressSanitizer
/// or ThreadSanitizer does not: the sanitizer's shadow takes more address space than
/// any limit allows, and its allocator ends the process where malloc would fail.
bool readers_limit_memory();

/// The readers of one import; read() may be called by several threads at once.
class ReaderProcesses {
 public:
  explicit ReaderProcesses(const ArchiveTools& tools);
  ReaderProcesses(const ReaderProcesses&) = delete;
  ReaderProcesses& operator=(const ReaderProcesses&) = delete;
  ~ReaderProcesses();  ///< ends every reader

  /// Makes readers for `archives` archives about to be read (one for every few, as
  /// many as are allowed), as copies of this process; only while this process has a
  /// single thread, else the readings start them.
  void prepare(std::size_t archives);
  /// Lets the readers end: they are not needed any more. The destructor waits for them.
  void finish();

  /// The archive open at `fd` (whose first bytes gave `signature`), read by a reader as
  /// soon as one is free. After a stop signal: broken_archive, its reason the stop.
  ArchiveContents read(int fd, ArchiveSignature signature, bool want_date);

 private:
  struct Reader {
    pid_t pid = -1;  ///< -1: not started, or ended
    platform::FileDescriptor socket;
  };
  /// A reader of its own for the caller (perhaps not started yet); none after a stop.
  bool take(Reader& reader);
  /// The reader back to the others (or, ended, its place).
  void give_back(Reader reader);
  /// Starts `reader`: this program run again as a reader; the reason when it cannot be
  /// started.
  std::string start(Reader& reader) const;
  /// Makes `reader` a copy of this process; the reason when it cannot.
  std::string fork_reader(Reader& reader) const;
  std::size_t readers_allowed() const;

  const ArchiveTools tools_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<Reader> idle_;
  std::size_t taken_ = 0;
};
