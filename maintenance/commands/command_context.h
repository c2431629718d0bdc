#pragma once
// What a command of `filebase` is given: its name, its command line, the console, and
// what the options that every command takes say, read once before the command runs:
// --wait, how long to wait for a base that another program holds (--quiet, --codepage
// and --raw are the console's by then). A command gives its exit status.
#include <chrono>
#include <string>
#include <string_view>

#include "maintenance/commands/command_line.h"
#include "maintenance/common/console.h"

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// "filebase: COMMAND: MESSAGE (see 'filebase COMMAND --help')"; gives kExitUsage.
int usage_error(Console& console, std::string_view command, std::string_view message);

struct CommandContext {
  std::string_view name;
  const CommandLine& line;
  Console& console;
  std::chrono::milliseconds wait;

  /// "filebase: NAME: MESSAGE (see 'filebase NAME --help')"; gives kExitUsage.
  int usage_error(std::string_view message) const { return ::usage_error(console, name, message); }
  /// "filebase: MESSAGE"; gives kExitFailure.
  int fail(std::string_view message) const;
  /// "filebase: ERROR; UNDONE" ("; nothing imported"), the stop in place of ERROR when a
  /// stop signal has come (stop_signals.h), whose consequence the error then is; gives
  /// kExitFailure.
  int fail_undone(const std::string& error, std::string_view undone) const;
};
