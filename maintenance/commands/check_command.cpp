// filebase check SETTINGS_FILE [--strict]: the settings check of a board.
#include "maintenance/check/check_board.h"
#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "platform/clock.h"

int run_check(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "check", wait.error());
  const BoardCheck check = check_board(line.operands.at(0), platform::current_unix_time(), wait.value());
  bool errors = false;
  bool warnings = false;
  for (const Finding& finding : check.findings) {
    console.output(format_finding(finding) + "\n");
    errors = errors || finding.severity == Severity::error;
    warnings = warnings || finding.severity == Severity::warning;
  }
  for (const std::string& summary_line : check.summary) console.output(summary_line + "\n");
  return errors || (warnings && line.has("strict")) ? kExitFailure : kExitSuccess;
}
