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
#include <utility>
#include <vector>

#include "maintenance/common/result.h"

struct OptionSpec {
  std::string_view name;  ///< without the leading "--"
  bool takes_value = false;
};

/// A command line as the table of its command's options (`specs`) reads it. The code
/// asks for an option by its spec (command_options.h), so that a misspelt name does
/// not compile; asking for one that is not in the command's table is a programming
/// error, which ends the program at once (a test of the command finds it).
class CommandLine {
 public:
  explicit CommandLine(std::vector<OptionSpec> specs = {}) : specs_(std::move(specs)) {}

  std::vector<std::string> operands;
  bool help = false;

  /// Whether the command's table has the option.
  bool takes(const OptionSpec& option) const;
  bool has(const OptionSpec& option) const;
  /// The value of an option: of one given several times, the last.
  std::optional<std::string> value(const OptionSpec& option) const;
  /// Every value of an option that may be repeated, in order.
  std::vector<std::string> values(const OptionSpec& option) const;

  /// Another time `name` (which the table has) was given; `value` empty for an option
  /// without a value.
  void add(std::string_view name, std::string value);

 private:
  /// The values given for `option`, which must be in the table; null when none.
  const std::vector<std::string>* given(const OptionSpec& option) const;

  std::vector<OptionSpec> specs_;
  /// Each option given, with its values in the order given (an option without a value
  /// has one empty value per time it was given).
  std::map<std::string, std::vector<std::string>, std::less<>> options_;
};

Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments, const std::vector<OptionSpec>& specs);

/// An area number: a whole number that fits in 32 bits, as the area file writes them.
Result<std::int64_t> parse_area(std::string_view text);
/// A whole number from 0 to 2147483647.
Result<std::int64_t> parse_count(std::string_view what, std::string_view text);
/// Seconds, whole or with a fraction, from 0 to one day.
Result<std::chrono::milliseconds> parse_wait(std::string_view text);
