#pragma once
// Running a helper program (an archive lister or unpacker) on outside input, bounded in
// every way the input could stretch it:
//   - no shell: the program's path and its arguments go to execve as they are, so no
//     byte of a file name is ever interpreted;
//   - it runs in a private temporary directory (mode 0700), which is also its HOME and
//     TMPDIR, removed with whatever the program left there once it has ended;
//   - standard input is /dev/null; standard output is kept up to a cap, and a program
//     that writes more is killed; of standard error the first KiB is kept;
//   - the file it reads may be handed to it open, as descriptor 3 (/dev/fd/3), so
//     that it reads what the caller opened and never looks up a name again;
//   - it is killed, with every process it started, when its time runs out, when a stop
//     signal comes (stop_signals.h) and when the process that started it ends;
//   - its address space, the files it may write and its core file are limited.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

struct HelperLimits {
  std::size_t output_bytes = 65536;
  std::chrono::milliseconds time{15000};
  std::size_t address_space_bytes = std::size_t{256} << 20;
};

/// The path under which a helper finds the file handed to it.
inline constexpr const char* kHandedFile = "/dev/fd/3";

struct HelperRun {
  enum class End {
    exited,          ///< ended by itself: `exit_status`
    crashed,         ///< ended by a signal it did not get from us
    output_cut,      ///< wrote more than the cap: killed, `out` holds the cap
    timed_out,       ///< killed when its time ran out
    stopped,         ///< killed when a stop signal came
    not_started,     ///< could not be started: `problem`
  };
  End end = End::not_started;
  int exit_status = -1;
  std::string out;
  std::string err;
  std::string problem;

  bool succeeded() const { return end == End::exited && exit_status == 0; }
  /// Why the run gave no usable result, for a message ("ended by signal 11", ...).
  std::string failure() const;
};

/// Runs `program` with `arguments`; `handed_file`, when not -1, is the open file it gets
/// as descriptor 3. It gets this process's environment, with the NAME=VALUE entries of
/// `environment` set.
HelperRun run_helper(const std::string& program, const std::vector<std::string>& arguments,
                     const HelperLimits& limits, int handed_file = -1,
                     const std::vector<std::string>& environment = {});

/// The full path of `name` in the directories of PATH, or "" when no executable of that
/// name is there.
std::string find_in_path(const std::string& name);
