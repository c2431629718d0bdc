/*
 * Splits the words of a command into operands and options by the command's table, and reads
 * numbers from texts. parse_command_line looks each option up in the table and collects its values
 * in a CommandLine; has, value and values later answer from these, all through given. Wrong input
 * comes back as a Failure with a message for the user, while a query for an option outside the
 * table aborts the program.
 */
#include "maintenance/commands/command_line.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "maintenance/common/byte_text.h"

namespace {

// "-5" and "-10" pass; "-5x" and "-1.5" do not, and are then refused as unknown options.
bool looks_like_negative_number(std::string_view word) {
  if (word.size() < 2 || word[0] != '-') return false;
  for (char c : word.substr(1)) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

/// A decimal whole number, optionally negative, without anything around it.
std::optional<std::int64_t> whole_number(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  // Eighteen digits always fit in 64 bits, so the loop below cannot overflow. Leading zeros count
  // towards the limit.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) {
    if (!is_ascii_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

constexpr std::int64_t kLargest32 = 2147483647;
constexpr std::int64_t kSmallest32 = -2147483647 - 1;
constexpr double kLongestWaitSeconds = 86400.0;

}  // namespace

// The name and the kind must both match: a spec of the same name that differs in takes_value is
// another option.
bool CommandLine::takes(const OptionSpec& option) const {
  return std::any_of(specs_.begin(), specs_.end(), [&option](const OptionSpec& spec) {
    return spec.name == option.name && spec.takes_value == option.takes_value;
  });
}

const std::vector<std::string>* CommandLine::given(const OptionSpec& option) const {
  if (!takes(option)) {
    // A programming error: the command asks for an option that its table lacks, which
    // no command line can give.
    std::fprintf(stderr, "filebase: internal error: option '--%.*s' is not in the command's table\n",
                 static_cast<int>(option.name.size()), option.name.data());
    std::abort();
  }
  const auto found = options_.find(option.name);
  return found == options_.end() ? nullptr : &found->second;
}

bool CommandLine::has(const OptionSpec& option) const { return given(option) != nullptr; }

std::optional<std::string> CommandLine::value(const OptionSpec& option) const {
  const std::vector<std::string>* values = given(option);
  if (values == nullptr) return std::nullopt;
  // back() needs a value to be there; add keeps that rule, as it makes an entry only together with
  // a value.
  return values->back();
}

std::vector<std::string> CommandLine::values(const OptionSpec& option) const {
  const std::vector<std::string>* values = given(option);
  return values == nullptr ? std::vector<std::string>() : *values;
}

void CommandLine::add(std::string_view name, std::string value) {
  // std::less<> lets find compare a string_view directly; a std::string key is built only the
  // first time an option is given.
  const auto found = options_.find(name);
  (found != options_.end() ? found->second : options_[std::string(name)]).push_back(std::move(value));
}

Result<CommandLine> parse_command_line(const std::vector<std::string>& arguments,
                                       const std::vector<OptionSpec>& specs) {
  CommandLine line(specs);
  bool options_ended = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& word = arguments[i];
    // A lone "-" is an operand too, as is every word after "--".
    if (options_ended || word.size() < 2 || word[0] != '-' || looks_like_negative_number(word)) {
      line.operands.push_back(word);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    if (word == "-h" || word == "--help") {
      line.help = true;
      continue;
    }
    if (word.rfind("--", 0) != 0) return Failure{"unknown option '" + word + "'"};
    const std::size_t equals = word.find('=');
    // For "--desc=two words" the sign is at 6, so four characters are taken from position 2:
    // "desc".
    const std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& candidate : specs) {
      if (candidate.name == name) spec = &candidate;
    }
    if (spec == nullptr) return Failure{"unknown option '--" + name + "'"};
    if (!spec->takes_value) {
      if (equals != std::string::npos) return Failure{"option '--" + name + "' takes no value"};
      // The empty value makes the entry by which has() later sees the option.
      line.add(name, "");
      continue;
    }
    if (equals != std::string::npos) {
      // Only the first '=' divides: "--desc=a=b" gives "a=b", and "--desc=" gives an empty value.
      line.add(name, word.substr(equals + 1));
    } else if (i + 1 < arguments.size()) {
      // The next word is taken as the value whatever it looks like, even "--" or another option,
      // and is skipped by the loop.
      line.add(name, arguments[++i]);
    } else {
      return Failure{"option '--" + name + "' needs a value"};
    }
  }
  return line;
}

Result<std::int64_t> parse_area(std::string_view text) {
  const std::optional<std::int64_t> number = whole_number(text);
  if (!number || *number < kSmallest32 || *number > kLargest32) {
    return Failure{"AREA must be an area number, not '" + std::string(text) + "'"};
  }
  return *number;
}

Result<std::int64_t> parse_count(std::string_view what, std::string_view text) {
  const std::optional<std::int64_t> number = whole_number(text);
  if (!number || *number < 0 || *number > kLargest32) {
    return Failure{std::string(what) + " must be a whole number from 0 to 2147483647, not '" + std::string(text) +
                   "'"};
  }
  return *number;
}

Result<std::chrono::milliseconds> parse_wait(std::string_view text) {
  const std::string copy(text);
  char* end = nullptr;
  const double seconds = copy.empty() ? -1.0 : std::strtod(copy.c_str(), &end);
  // `end` must have reached the terminating zero, so "10s" is refused; isfinite refuses "inf" and
  // "nan", which strtod accepts.
  if (copy.empty() || end == nullptr || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0 ||
      seconds > kLongestWaitSeconds) {
    return Failure{"--wait must be a number of seconds from 0 to 86400, not '" + copy + "'"};
  }
  // Rounded to the nearest millisecond: 0.25 gives 250, and 0.0004 gives 0, no wait.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(seconds * 1000.0)));
}
