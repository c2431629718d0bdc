#pragma once
// The program `filebase`: picks the command, checks its arguments, runs it.
#include <ostream>
#include <string>
#include <vector>

/// What the program knows of its streams, from its environment.
struct Terminals {
  bool out_is_terminal = false;
  bool err_is_terminal = false;  // also allows the progress line
  bool utf8 = false;             // the locale's character set is UTF-8
};

/// Runs `filebase` with `arguments` (without the program name); gives the exit status:
/// 0 done, 1 an error, 2 a usage error. On a terminal the base's texts are shown as
/// terminal_text.h says.
int run_filebase(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 const Terminals& terminals);
