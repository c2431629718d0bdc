#pragma once
// The program `filebase`: picks the command, checks its arguments, runs it.
#include <ostream>
#include <string>
#include <vector>

/// Runs `filebase` with `arguments` (without the program name); gives the exit status:
/// 0 done, 1 an error, 2 a usage error. `err_is_terminal` allows the progress line.
int run_filebase(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                 bool err_is_terminal);
