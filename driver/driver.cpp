#include "driver/driver.h"

#include "config/area_file.h"
#include "config/area_list.h"
#include "config/run_settings.h"
#include "config/settings_file.h"
#include "driver/banner.h"
#include "driver/options.h"
#include "filebase/file_base_access.h"
#include "filebase/fsys.h"
#include "lists/list_state.h"
#include "lists/new_files_cutoff.h"
#include "lists/write_file_list.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "web/web_site.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;

/// Ends the run after a step that failed once the library is initialised, whichever
/// step it was: the library released (whatever a step left open is closed), exit
/// status 1.
int fail() {
  FSYSDEINIT();
  return kExitFailure;
}

}  // namespace

int run_zentrova(int argc, const char* const* argv, std::ostream& console) {
  RunSettings settings;
  const auto start_time = static_cast<std::uint32_t>(platform::current_unix_time());
  settings.area_file_path = kDefaultAreaFilePath;
  settings.settings_file_path = kDefaultSettingsFilePath;

  print_banner(console);
  if (argc < 2) {
    print_help(console);
    return kExitFailure;
  }
  switch (parse_options(argc, argv, settings, console)) {
    case OptionsOutcome::run:
      break;
    case OptionsOutcome::help:
      return kExitOk;
    case OptionsOutcome::failed:
      return kExitFailure;  // before the library is initialised
  }

  console << "Using FileArea-Configfile : " << settings.area_file_path << "\n"
          << "Using ZENTROVA-Configfile  : " << settings.settings_file_path << "\n";

  if (FSYSINIT() != 0) {
    console << "can't initialize fSys.Dll\n"
            << "make sure fSys.Dll is in your LIBPATH\n"
            << "and try again\n";
    return kExitFailure;
  }

  if (read_settings_file(settings.settings_file_path, settings, console) != StepOutcome::ok) return fail();
  AreaList areas;
  if (read_area_file(settings.area_file_path, areas, console) != StepOutcome::ok) return fail();

  // The web site is prepared first, so that a directory it cannot use stops the run
  // before any list is replaced.
  const std::uint32_t cutoff = new_files_cutoff(start_time, settings.new_days);
  std::optional<web::WebSite> site;
  if (!settings.web_files.empty()) {
    web::SiteTimes times;
    times.listed = platform::current_unix_time();
    times.new_cutoff = cutoff;
    // The zone's rules read once, for the run's time; the site's many upload times go by them.
    platform::system_local_time(times.listed);
    times.local_time = [tz = platform::tz_environment()](std::int64_t instant) {
      return platform::board_local_time(instant, tz, platform::system_local_time_as_read);
    };
    StepOutcome outcome = StepOutcome::ok;
    site = web::WebSite::begin(settings, std::move(times), areas, console, outcome);
    if (!site) return fail();
  }

  ListState state;
  FsysFileBase file_base;
  ListContext context{settings, areas, state, file_base, console, platform::current_unix_time,
                      platform::tz_environment, 0};
  // The all-files list first, then the new-files list, as the settings ask for them;
  // the web site takes part in the same walk of the base (new.html with the new-files
  // cut-off, also without a new-files list).
  std::vector<ListRequest> lists;
  if (!settings.all_files.empty()) lists.push_back({settings.all_files, 0, ListKind::all_files, settings.all_files_zip});
  if (!settings.new_files.empty()) {
    lists.push_back({settings.new_files, cutoff, ListKind::new_files, settings.new_files_zip});
  }
  context.site = site ? &site->walk_consumer() : nullptr;
  context.site_newer_cutoff = cutoff;
  context.site_directories = site && site->needs_directories();
  if (write_file_lists(lists, context) != StepOutcome::ok) return fail();
  if (site && site->finish(console) != StepOutcome::ok) return fail();

  console << "\n... ready " << '\a' << "\n";
  FSYSDEINIT();
  return kExitOk;
}
