// filebase: the maintenance program of the file base (see filebase_program.h), and the
// reader of archives that an import starts it again as (reader_process.h).
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "maintenance/archives/reader_process.h"
#include "maintenance/commands/filebase_program.h"
#include "maintenance/common/stop_signals.h"

namespace {

/// Whether the character set of the locale that the environment names (LC_ALL,
/// LC_CTYPE, LANG) is UTF-8. The program's own locale stays "C": names and patterns
/// are bytes to it.
bool locale_is_utf8() {
  const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) return false;  // not installed: the "C" locale's ASCII
  const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
  freelocale(locale);
  return utf8;
}

}  // namespace

int main(int argc, char** argv) {
  if (is_archive_reader(argc, argv)) return run_archive_reader(argc, argv);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  Terminals terminals;
  terminals.out_is_terminal = isatty(STDOUT_FILENO) == 1;
  terminals.err_is_terminal = isatty(STDERR_FILENO) == 1;
  terminals.utf8 = (terminals.out_is_terminal || terminals.err_is_terminal) && locale_is_utf8();
  const int status = run_filebase(arguments, std::cout, std::cerr, terminals);
  if (status != 0 && stop_signal() != 0) {
    // Stopped: everything is undone; the process ends as the signal asked.
    std::cout.flush();
    std::cerr.flush();
    end_by_stop_signal();
  }
  return status;
}
