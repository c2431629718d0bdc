#pragma once
// The signals that ask a run to stop: SIGINT, SIGTERM and SIGHUP. A command that
// writes catches them, so that it stops as a whole: the readers of archives and their
// helper programs are ended, their temporary directories removed, the transaction
// rolled back; then the process ends by that same signal (exit status 128 + its
// number: 130, 143, 129).
//   - The handler only records the first signal and makes a pipe readable; every wait
//     of the program (for a reader, a helper, a locked base) watches that pipe or the
//     record, and gives up.
//   - Where a process holds nothing that must be undone (a reader of archives between
//     its helpers), exit_at_once makes the handler end it there and then.
// These are the process's own records, as the signals are the process's.
#include <signal.h>

#include <string>

/// Catches the three signals from now on (once per process; again does nothing).
void catch_stop_signals();
/// In a process just forked: drops what it inherited of its parent's (the record and
/// the pipe), so that catch_stop_signals begins afresh.
void forget_stop_signals();

/// The signal that asked to stop, or 0 while none has.
int stop_signal();
/// A descriptor that becomes readable when a stop signal comes; -1 before
/// catch_stop_signals.
int stop_descriptor();
/// "stopped by SIGTERM", for the message of a command that stopped.
std::string stop_message();

/// While `at_once` holds, a stop signal ends the process in the handler (exit status
/// 128 + the signal's number); else it is only recorded. Off by default.
void exit_at_once(bool at_once);

/// Holds off exit_at_once while it lives: a stop is only recorded then, and ends the
/// process when the holder goes (if exit_at_once held before). For work that must be
/// undone before the process may end (a helper program running in a directory of its
/// own).
class StopDeferral {
 public:
  StopDeferral();
  StopDeferral(const StopDeferral&) = delete;
  StopDeferral& operator=(const StopDeferral&) = delete;
  ~StopDeferral();

 private:
  bool at_once_before_;
};

/// Holds the stop signals back (blocked for the calling thread) while it lives, and
/// lets them come then (restore). Around a fork: the child must forget its parent's
/// stop record and pipe before a signal may reach it.
class StopSignalsHeld {
 public:
  StopSignalsHeld();
  StopSignalsHeld(const StopSignalsHeld&) = delete;
  StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;
  ~StopSignalsHeld() { restore(); }
  /// Lets them come now (again does nothing).
  void restore();

 private:
  sigset_t before_;
  bool held_ = false;
};

/// Ends the process by the signal that asked to stop, with its default action.
[[noreturn]] void end_by_stop_signal();
