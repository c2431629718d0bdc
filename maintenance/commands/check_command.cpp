// filebase check SETTINGS_FILE [--strict]: the settings check of a board.
#include "maintenance/check/check_board.h"
#include "maintenance/commands/command_options.h"
#include "maintenance/commands/commands.h"
#include "platform/clock.h"

// Runs the settings check on the file named by the first operand, prints the findings and then the
// summary, and derives the exit status from the severities seen.
int run_check(const CommandContext& command) {
  const BoardCheck check = check_board(command.line.operands.at(0), platform::current_unix_time(), command.wait);
  bool errors = false;
  bool warnings = false;
  for (const Finding& finding : check.findings) {
    command.console.output(format_finding(finding) + "\n");
    errors = errors || finding.severity == Severity::error;
    warnings = warnings || finding.severity == Severity::warning;
  }
  for (const std::string& summary_line : check.summary) command.console.output(summary_line + "\n");
  // One warning and no error gives kExitSuccess, but kExitFailure with --strict; an error fails
  // either way.
  return errors || (warnings && command.line.has(option::strict)) ? kExitFailure : kExitSuccess;
}
