// filebase: the maintenance program of the file base (see filebase_program.h).
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "maintenance/commands/filebase_program.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return run_filebase(arguments, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
