/*
 * Runs parse_options over a table of command lines and checks three results of each: the outcome,
 * the settings-file path left behind and the exact console text. Every case starts with fresh
 * settings whose path is "default", so a row that still expects "default" shows that its arguments
 * left the path alone. Rows with several arguments pin down that they are applied from left to
 * right, that a later path replaces an earlier one, and that the first argument to stop the parse
 * keeps what was set before it.
 */
#include "driver/options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Compared byte for byte with what print_help writes, so a change to the help text must be made
// here too.
const std::string kHelp =
    "-?             this helpscreen\n"
    "-c<filename>   the path and filename of zentrova-config\n"
    "               default : zentrova.prm\n\n";

struct OptionsCase {
  std::vector<std::string> args;  // after the program name
  OptionsOutcome outcome;
  std::string settings_path;      // afterwards
  std::string console;
};

TEST(ParseOptions, TableOfCommandLines) {
  // The longest path accepted: 259 characters pass, and the row that adds an "x" makes 260 and is
  // refused.
  const std::string long_name(kMaxPathLength, 'n');
  const std::vector<OptionsCase> cases = {
      {{"-cfirst.prm", "-csecond.prm"}, OptionsOutcome::run, "second.prm", "\n"},
      {{"-Cfile.prm"}, OptionsOutcome::run, "file.prm", "\n"},
      {{"/cfile.prm"}, OptionsOutcome::run, "file.prm", "\n"},
      {{"/Cfile.prm"}, OptionsOutcome::run, "file.prm", "\n"},
      {{"-config.prm"}, OptionsOutcome::run, "onfig.prm", "\n"},
      {{"-c"}, OptionsOutcome::run, "", "\n"},
      {{"-c" + long_name}, OptionsOutcome::run, long_name, "\n"},
      {{"-c" + long_name + "x"}, OptionsOutcome::failed, "default",
       "config-file name longer than 259 characters : -c" + long_name + "x\n"},
      {{"-cfile.prm", "-?"}, OptionsOutcome::help, "file.prm", kHelp},
      {{"-?", "bogus"}, OptionsOutcome::help, "default", kHelp},
      {{"/?"}, OptionsOutcome::help, "default", kHelp},
      {{"-?x"}, OptionsOutcome::help, "default", kHelp},
      {{"bogus", "-?"}, OptionsOutcome::failed, "default", "Can't handle parameter : bogus\n"},
      {{""}, OptionsOutcome::failed, "default", "Can't handle parameter : \n"},
      {{"-"}, OptionsOutcome::failed, "default", "unkown parameter : -\n"},
      {{"/"}, OptionsOutcome::failed, "default", "unkown parameter : /\n"},
      {{"-x"}, OptionsOutcome::failed, "default", "unkown parameter : -x\n"},
      {{"-help"}, OptionsOutcome::failed, "default", "unkown parameter : -help\n"},
      {{"-cok.prm", "-x", "-?"}, OptionsOutcome::failed, "ok.prm", "unkown parameter : -x\n"},
  };
  for (const auto& c : cases) {
    // parse_options starts at index 1, so a program name must fill index 0.
    std::vector<const char*> argv = {"zentrova"};
    for (const auto& a : c.args) argv.push_back(a.c_str());
    RunSettings settings;
    settings.settings_file_path = "default";
    std::ostringstream console;
    const auto outcome = parse_options(static_cast<int>(argv.size()), argv.data(), settings, console);
    const std::string where = c.args.empty() ? "" : c.args.front();
    EXPECT_EQ(c.outcome, outcome) << where;
    EXPECT_EQ(c.settings_path, settings.settings_file_path) << where;
    EXPECT_EQ(c.console, console.str()) << where;
  }
}

}  // namespace
