#pragma once
// How long a program waits for other programs that hold the database: one allowance
// for a whole operation (opening the base for the lists, a `filebase` command), spent
// by every busy wait of every statement on the connections that it serves. SQLite's
// own busy timeout starts anew with each statement that finds the database busy, so
// that an operation of several statements could wait the whole timeout once for each
// of them.
//
// A busy wait sleeps in steps that grow from 1 ms to 100 ms, as SQLite's own do,
// through SQLite's sleep (the default VFS's), and counts each step it asks for against
// the allowance: a wait spends the sum of its steps, however much later a loaded
// machine wakes, just as with SQLite's busy timeout.
#include <chrono>

struct sqlite3;

class WaitAllowance {
 public:
  explicit WaitAllowance(std::chrono::milliseconds total);
  WaitAllowance(const WaitAllowance&) = delete;
  WaitAllowance& operator=(const WaitAllowance&) = delete;

  /// From now on `database` waits out of this allowance when it finds the database
  /// busy. The allowance must outlive that use; the connections that it serves are
  /// used on one thread at a time, all of them together.
  void serve(sqlite3* database);
  /// `database` gives up at once when it finds the database busy.
  static void refuse(sqlite3* database);
  /// `database` stops using this allowance and keeps a busy timeout of its own of what
  /// is left of it, for whatever it may still meet on a thread of its own.
  void hand_over(sqlite3* database) const;
  /// From now on a wait gives up before each step at which `stopped()` is true (a
  /// program told to stop does not wait out another program's lock).
  void give_up_when(bool (*stopped)()) { stopped_ = stopped; }

  std::chrono::milliseconds left() const { return std::chrono::milliseconds(left_ms_); }
  std::chrono::milliseconds spent() const { return std::chrono::milliseconds(total_ms_ - left_ms_); }

 private:
  /// SQLite's busy handler: `count` is how often it was called for this one wait.
  static int wait_a_step(void* allowance, int count);

  int total_ms_;
  int left_ms_;
  bool (*stopped_)() = nullptr;
};
