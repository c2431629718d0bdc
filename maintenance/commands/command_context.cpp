/*
 * Writes the error lines of the commands and gives the exit status that belongs to each, so that a
 * command can say what failed and end in a single return statement.
 */
#include "maintenance/commands/command_context.h"

#include "maintenance/common/stop_signals.h"

int usage_error(Console& console, std::string_view command, std::string_view message) {
  console.error(std::string(command) + ": " + std::string(message) + " (see 'filebase " + std::string(command) +
                " --help')");
  return kExitUsage;
}

int CommandContext::fail(std::string_view message) const {
  console.error(message);
  return kExitFailure;
}

int CommandContext::fail_undone(const std::string& error, std::string_view undone) const {
  return fail((stop_signal() != 0 ? stop_message() : error) + "; " + std::string(undone));
}
