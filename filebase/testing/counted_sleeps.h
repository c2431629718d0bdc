#pragma once
// For tests of waiting: while a CountedSleeps lives, SQLite's default VFS is a copy of
// the one before whose sleep only counts what is asked of it and returns at once. A
// test then sees how long the code under test waited for a held database, as the
// microseconds its busy waits asked to sleep, and a wait of seconds costs none.
//
// Only connections opened meanwhile use it (a writer opened before, or in a process
// forked before, sleeps for real), and they must be closed before it ends. One at a
// time per process.
#include <sqlite3.h>

#include <chrono>
#include <functional>

class CountedSleeps {
 public:
  CountedSleeps();
  ~CountedSleeps();
  CountedSleeps(const CountedSleeps&) = delete;
  CountedSleeps& operator=(const CountedSleeps&) = delete;

  /// The sleep asked for so far, in all.
  std::chrono::microseconds slept() const { return slept_; }
  /// How many sleeps were asked for.
  int sleeps() const { return sleeps_; }

  /// Called after each sleep with the sleep so far, in all: a test lets a writer go,
  /// or hold, at a moment of the waiting.
  std::function<void(std::chrono::microseconds slept)> after_sleep;
  /// Called before a connection opens its main database file, with how many did so
  /// before it.
  std::function<void(int opened_before)> before_open;

 private:
  static int sleep(sqlite3_vfs* vfs, int microseconds);
  static int open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags);

  sqlite3_vfs* previous_ = nullptr;
  sqlite3_vfs counted_{};
  std::chrono::microseconds slept_{0};
  int sleeps_ = 0;
  int opened_ = 0;
};
