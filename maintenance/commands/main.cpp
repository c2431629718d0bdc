// filebase: the maintenance program of the file base (see filebase_program.h), and the
// reader of archives that an import starts it again as (reader_process.h).
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "maintenance/archives/reader_process.h"
#include "maintenance/commands/filebase_program.h"
#include "maintenance/common/stop_signals.h"

int main(int argc, char** argv) {
  if (is_archive_reader(argc, argv)) return run_archive_reader(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = run_filebase(arguments, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
  if (status != 0 && stop_signal() != 0) {
    // Stopped: everything is undone; the process ends as the signal asked.
    std::cout.flush();
    std::cerr.flush();
    end_by_stop_signal();
  }
  return status;
}
