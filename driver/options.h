#pragma once
#include <ostream>

#include "config/run_settings.h"

enum class OptionsOutcome {
  run,                    // every argument accepted
  help,                   // "-?": the help was printed, exit status 0
  failed,                 // a bad option or argument: exit status 1
};

/// Applies the arguments after the program name (argv[1] to argv[argc - 1]) one by
/// one: "-?" or "/?" prints the help and stops; "-c<name>" (also "/", "C") sets the
/// settings-file path; anything else is refused with its message. Prints the empty
/// line that follows the banner when every argument was accepted.
OptionsOutcome parse_options(int argc, const char* const* argv, RunSettings& settings, std::ostream& console);
