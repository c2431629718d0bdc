#include "driver/options.h"

#include <string_view>

#include "driver/banner.h"

OptionsOutcome parse_options(int argc, const char* const* argv, RunSettings& settings, std::ostream& console) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.empty() || (argument[0] != '-' && argument[0] != '/')) {
      console << "Can't handle parameter : " << argument << "\n";
      return OptionsOutcome::failed;
    }
    const char option = argument.size() > 1 ? argument[1] : '\0';
    if (option == '?') {
      print_help(console);
      return OptionsOutcome::help;
    }
    if (option == 'c' || option == 'C') {
      const std::string_view path = argument.substr(2);
      // The settings-file path is a field of the data model: refuse, rather than
      // cut, a name it cannot hold, so that no other file is read by mistake.
      if (path.size() > kMaxPathLength) {
        console << "config-file name longer than " << kMaxPathLength << " characters : " << argument << "\n";
        return OptionsOutcome::failed;
      }
      settings.settings_file_path = path;
      continue;
    }
    console << "unkown parameter : " << argument << "\n";
    return OptionsOutcome::failed;
  }
  console << "\n";
  return OptionsOutcome::run;
}
