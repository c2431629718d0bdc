#pragma once

namespace bench {

/// `zbench time [--cwd DIR] [--stdout FILE] -- PROGRAM ARG...`: runs the program once
/// (standard output to FILE or /dev/null, standard error to /dev/null) and prints one
/// line "WALL USER SYS MAXRSS STATUS": seconds of wall-clock, user and system time, the
/// peak resident set of the child in KiB, and its exit status. Returns 0 when the
/// program could be run, whatever its status.
int measure(int argc, char** argv);

}  // namespace bench
