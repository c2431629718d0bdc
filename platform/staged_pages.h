#pragma once
// A set of files that replace their predecessors in one directory together: the web
// pages of a run. Each page is written into a hidden staging directory inside the
// target directory; commit() syncs them and renames every one into place, then removes
// the pages of the previous set that the new one no longer has. Until then, and when
// anything fails, the directory's own files stay as they were, and the staging
// directory is removed again (only a killed process can leave it behind).
//
// A page whose bytes are those of the page in place (a regular file of that name) is
// not written at all: it is compared as it comes, and only once a byte differs is it
// made in the staging directory, from the bytes of the page in place so far and what
// follows. A page that stays keeps its inode and its times, and counts as the new
// set's (it is not stale).
//
// Only regular files are ever replaced or removed: a page whose name is taken by a
// directory, a link or anything else fails the commit before any page is moved.
// Everything is done through descriptors of the two directories held from the start,
// so that whatever another user renames or links in the target directory meanwhile,
// nothing outside those two directories is touched; the staging directory of a run
// that was killed is removed by the next run of the same user (staged_pages.cpp).
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_descriptor.h"

namespace platform {

enum class StageError {
  none,
  missing_directory,    // the directory does not exist, or is no directory
  refused_link,         // its path passes a link that the link rule refuses (link_owner_rule.h)
  not_writable,         // nothing can be created in it
  write_failed,         // a page could not be written or synced (a full disk, say)
  not_a_regular_file,   // a page's name is taken by something other than a regular file
};

class StagedPages;

/// One page being written. Writes are buffered; a failure is remembered and fails the
/// commit of the set.
class StagedPage {
 public:
  StagedPage(StagedPage&&) noexcept;
  StagedPage& operator=(StagedPage&&) noexcept;
  ~StagedPage();  // closes the page; one that was not finished is not put in place

  void write(std::string_view bytes);

 private:
  friend class StagedPages;
  struct Impl;
  explicit StagedPage(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

class StagedPages {
 public:
  /// Prepares a new set for the directory that `directory` names (after path
  /// translation). Empty, with the reason in `error`, when that cannot be done.
  static std::optional<StagedPages> create(std::string_view directory, StageError& error);

  StagedPages(StagedPages&&) noexcept;
  StagedPages& operator=(StagedPages&&) noexcept;
  ~StagedPages();  // an uncommitted set is removed

  /// Starts the page `name` (a plain file name). Starting a name again replaces the
  /// earlier page of that name. Pages of different names may be started, written and
  /// finished on different threads at once.
  StagedPage start(const std::string& name);
  /// The page is complete: it is put in place on commit.
  void finish(StagedPage& page);

  /// Brings the pages finished so far to the disk, as commit() does first, and moves
  /// nothing: so that the wait can be had while other work goes on. False when that
  /// failed; commit() then fails too.
  bool sync();
  /// Puts every finished page in place and removes each regular file of the directory
  /// for which `stale` is true and that the set does not have. On an error before the
  /// first page moves nothing has changed.
  StageError commit(const std::function<bool(std::string_view name)>& stale);

  /// True when `name` in the directory is a regular file (a page that may stay).
  bool has_page(const std::string& name) const;
  /// The last `size` bytes of the page in place `name`, a regular file; none when it
  /// is none or shorter.
  std::optional<std::string> page_tail(const std::string& name, std::size_t size) const;
  /// The page in place `name` stays as the set's own (it is not stale), unwritten.
  void keep(const std::string& name);

  /// A file without a name in the staging directory, open for reading and writing,
  /// for what a page is made of before it is written (gone when it is closed);
  /// invalid when none can be made. May be called on any thread.
  FileDescriptor scratch_file() const;

  /// The host path of the directory.
  const std::string& directory() const;

 private:
  struct Impl;
  explicit StagedPages(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
