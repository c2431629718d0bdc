#pragma once
#include <ostream>

/// The three banner lines: program, build date and time, where the help is.
void print_banner(std::ostream& console);
/// The three help texts, ending with an empty line.
void print_help(std::ostream& console);
