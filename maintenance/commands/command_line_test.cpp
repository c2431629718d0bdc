// The command line as a command's table reads it, and options asked for by their
// specs: one that the table lacks is a programming error that ends the program.
#include "maintenance/commands/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maintenance/commands/command_options.h"

namespace {

// Checks the parsing of command lines against a small table of one option without a value and two
// with one. The tests cover what is read, the exact error texts, and the abort when a query names
// an option that the table lacks.
const std::vector<OptionSpec> kTable = {option::hidden, option::exclude, option::desc};

TEST(CommandLine, ReadsOperandsAndTheOptionsOfItsTable) {
  // One line holds both ways to give a value, a repeated option, a negative number and a "--" with
  // an option after it.
  const Result<CommandLine> parsed = parse_command_line(
      {"base", "--exclude", "*.txt", "-5", "--desc=two words", "--exclude=*.bak", "--", "--hidden"}, kTable);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  const CommandLine& line = parsed.value();
  EXPECT_EQ(line.operands, (std::vector<std::string>{"base", "-5", "--hidden"}));
  // "--hidden" stands after "--", so it was read as an operand.
  EXPECT_FALSE(line.has(option::hidden));
  EXPECT_EQ(line.values(option::exclude), (std::vector<std::string>{"*.txt", "*.bak"}));
  EXPECT_EQ(line.value(option::exclude), "*.bak");
  EXPECT_EQ(line.value(option::desc), "two words");
  EXPECT_TRUE(line.takes(option::desc));
  // takes() is the one query that may ask for an option outside the table; the others would abort
  // here.
  EXPECT_FALSE(line.takes(option::quiet));
}

TEST(CommandLine, RefusesWhatItsTableDoesNotHave) {
  struct Refusal {
    std::vector<std::string> arguments;
    std::string error;
  };
  // "-x" is refused for its single dash before the table is searched, "--hiden" by the search
  // itself.
  const std::vector<Refusal> refusals = {
      {{"--hiden"}, "unknown option '--hiden'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--hidden=yes"}, "option '--hidden' takes no value"},
      {{"--desc"}, "option '--desc' needs a value"},
  };
  for (const Refusal& r : refusals) {
    const Result<CommandLine> parsed = parse_command_line(r.arguments, kTable);
    ASSERT_FALSE(parsed.ok()) << r.error;
    EXPECT_EQ(parsed.error(), r.error);
  }
}

TEST(CommandLineDeathTest, AskingForAnOptionOutsideTheTableIsAProgrammingError) {
  const Result<CommandLine> parsed = parse_command_line({"--hidden"}, kTable);
  ASSERT_TRUE(parsed.ok());
  const CommandLine& line = parsed.value();
  const std::string message = "internal error: option '--quiet' is not in the command's table";
  // The statement runs in a child process, so its abort leaves this test running; the message is
  // matched against what the child wrote to stderr.
  EXPECT_DEATH((void)line.has(option::quiet), message);
  EXPECT_DEATH((void)line.value(option::quiet), message);
  EXPECT_DEATH((void)line.values(option::quiet), message);
  // An option of that name that takes a value is another option.
  EXPECT_DEATH((void)line.has(OptionSpec{"hidden", true}), "option '--hidden' is not in");
}

}  // namespace
