#pragma once
#include <ostream>

/// One run of the list generator with the given command line; console messages go to
/// `console`. Returns the exit status.
int run_zentrova(int argc, const char* const* argv, std::ostream& console);
