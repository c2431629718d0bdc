#pragma once
// What a further consumer of a list's walk (the web pages) is told while the list is
// written: the files of each listed area, in the order of the list. When a new-files
// list is made in the all-files list's walk, an area's record holds the all-files
// list's counts at area_files_end (lists/observer_feed.h).
#include "config/area_list.h"
#include "lists/list_layout.h"

class ListObserver {
 public:
  virtual ~ListObserver() = default;
  /// The files of `area`, a listed area, follow.
  virtual void area_files_begin(const AreaRecord& area) = 0;
  /// One file that the list lists, with the values of its block.
  virtual void file(const AreaRecord& area, const FileBlockValues& file) = 0;
  /// The area's files are complete; its record holds their count and bytes.
  virtual void area_files_end(const AreaRecord& area) = 0;
};
