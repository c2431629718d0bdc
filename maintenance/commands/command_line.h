#pragma once
// The arguments of one command: operands and "--name VALUE" / "--name=VALUE" options
// in any order; "--" ends the options; "-h" and "--help" ask for the command's help.
// A word that looks like a negative number is an operand, not an option.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/common/result.h"

struct OptionSpec {
  std::string_view name;  ///< without the leading "--"
  bool takes_value = false;
};

struct CommandLine {
  std::vector<std::string> operands;
  /// Each option given, with its values in the order given (an option without a value
  /// has one empty value per time it was given).
  std::map<std::string, std::vector<std::string>, std::less<>> options;
  bool help = false;

  bool has(std::string_view option) const { return options.find(option) != options.end(); }
  /// The value of an option: of one given several times, the last.
  std::optional<std::string> value(std::string_view option) const;
  /// Every value of an option that may be repeated, in order.
  std::vector<std::string> values(std::string_view option) const;
};

Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments, const std::vector<OptionSpec>& specs);

/// An area number: a whole number that fits in 32 bits, as the area file writes them.
Result<std::int64_t> parse_area(std::string_view text);
/// A whole number from 0 to 2147483647.
Result<std::int64_t> parse_count(std::string_view what, std::string_view text);
/// Seconds, whole or with a fraction, from 0 to one day.
Result<std::chrono::milliseconds> parse_wait(std::string_view text);
