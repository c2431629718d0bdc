/*
 * Registers a copy of SQLite's default VFS as the new default, with the sleep and open entries
 * replaced by static callbacks that reach the live object through `active`. Sleeps are added up
 * without waiting, and opens go on to the VFS copied. The destructor puts that one back as
 * default.
 */
#include "filebase/testing/counted_sleeps.h"

#include <stdexcept>

namespace {

// The one that lives; the VFS's own data (pAppData) belongs to the VFS copied.
CountedSleeps* active = nullptr;

}  // namespace

CountedSleeps::CountedSleeps() {
  if (active != nullptr) throw std::logic_error("one CountedSleeps at a time");
  if (sqlite3_initialize() != SQLITE_OK) throw std::runtime_error("sqlite3_initialize failed");
  previous_ = sqlite3_vfs_find(nullptr);
  if (previous_ == nullptr) throw std::runtime_error("no default VFS");
  counted_ = *previous_;
  counted_.pNext = nullptr;
  counted_.zName = "counted-sleeps";
  counted_.xSleep = &CountedSleeps::sleep;
  counted_.xOpen = &CountedSleeps::open;
  // Set before registering, since from then on SQLite may call the callbacks, which dereference it
  // unchecked.
  active = this;
  if (sqlite3_vfs_register(&counted_, 1) != SQLITE_OK) {
    active = nullptr;
    throw std::runtime_error("sqlite3_vfs_register failed");
  }
}

CountedSleeps::~CountedSleeps() {
  sqlite3_vfs_register(previous_, 1);  // the default again
  sqlite3_vfs_unregister(&counted_);
  active = nullptr;
}

int CountedSleeps::sleep(sqlite3_vfs* /*vfs*/, int microseconds) {
  CountedSleeps& self = *active;
  self.slept_ += std::chrono::microseconds(microseconds);
  ++self.sleeps_;
  // The total already includes this sleep: after requests of 1000 and 2000 microseconds the calls
  // get 1000, then 3000.
  if (self.after_sleep) self.after_sleep(self.slept_);
  return microseconds;
}

int CountedSleeps::open(sqlite3_vfs* /*vfs*/, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
  CountedSleeps& self = *active;
  // Journals, WAL and temporary files are not counted; the first main database gets 0.
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0 && self.before_open) self.before_open(self.opened_);
  if ((flags & SQLITE_OPEN_MAIN_DB) != 0) ++self.opened_;
  return self.previous_->xOpen(self.previous_, name, file, flags, out_flags);
}
