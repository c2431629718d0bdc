/*
 * Imports directories into one area in two steps that change_base runs as callbacks. The first
 * loads the warning causes kept from the last such import and gathers the files of each directory;
 * the second stores the files, then the causes of this run. They share the file list, counts,
 * settings and warning memory by reference, so the second depends on the first having run. Option
 * errors return before any of this, and the summary is printed only on success.
 */
#include <ctime>
#include <iterator>
#include <optional>

#include "maintenance/commands/base_change.h"
#include "maintenance/commands/command_options.h"
#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/common/stop_signals.h"
#include "maintenance/import/import_files.h"
#include "maintenance/import/warning_memory.h"

int run_import(const CommandContext& command) {
  const CommandLine& line = command.line;
  Console& console = command.console;
  Result<StoreSettings> store = store_settings_option(line);
  if (!store.ok()) return command.usage_error(store.error());
  Result<GatherOptions> gathering = gather_options(line);
  if (!gathering.ok()) return command.usage_error(gathering.error());
  if (Status more = directory_gather_options(line, gathering.value()); !more.ok()) {
    return command.usage_error(more.error());
  }

  // From here on a stop signal ends the import as a whole: nothing of it is stored.
  catch_stop_signals();
  ArchiveReader archives(ArchiveTools::for_this_program());
  gathering.value().archives = &archives;
  ImportCounts counts;
  std::vector<ImportFile> files;
  StoreSettings& settings = store.value();
  settings.refresh = line.has(option::refresh);
  // With --quiet, what the last import of these directories told is not told again.
  const std::vector<std::string> directories(line.operands.begin() + 2, line.operands.end());
  // Together with the area, this key selects the remembered causes that are read and later
  // replaced, so another set of directories keeps its own memory.
  const std::int64_t run = import_run_key(directories, gathering.value().recursive);
  // Empty until the first step has read the old causes; the second step dereferences it without a
  // check.
  std::optional<WarningMemory> warnings;
  const int status = change_base(
      command, {.undone = "nothing imported",
                .stoppable = true,
                .before = [&](WritableBase& base) -> ChangeStep {
                  Result<std::vector<std::int64_t>> told = base.warning_causes(settings.area, run);
                  if (!told.ok()) return ChangeFailure{told.error()};
                  warnings.emplace(told.value(), line.has(option::quiet));
                  // Installed before gathering, so that its warnings pass through here. Only the
                  // cause is compared, not the text: an entry that moves to another line of its
                  // FILES.BBS is not news.
                  console.sieve_warnings(
                      [&warnings](std::string_view, std::string_view cause) { return warnings->tell(cause); });
                  // Operands 0 and 1 are the base and the area; the least count of 3 ensures at
                  // least one directory.
                  for (std::size_t i = 2; i < line.operands.size(); ++i) {
                    Result<std::vector<ImportFile>> gathered =
                        gather_directory(line.operands[i], gathering.value(), console, counts);
                    if (!gathered.ok()) return ChangeFailure{gathered.error()};
                    if (files.empty()) {
                      files = std::move(gathered.value());
                    } else {
                      files.insert(files.end(), std::make_move_iterator(gathered.value().begin()),
                                   std::make_move_iterator(gathered.value().end()));
                    }
                  }
                  archives.report(console);
                  archives.finish();
                  settings.now = static_cast<std::int64_t>(std::time(nullptr));
                  return std::nullopt;
                },
                .work = [&](WritableBase& base) -> ChangeStep {
                  // A step that holds a value is a failure and ends the work, so the causes are
                  // replaced only after the files were stored.
                  if (ChangeStep stored = change_step(store_files(base, settings, std::move(files), console, counts))) {
                    return stored;
                  }
                  return change_step(base.replace_warning_causes(settings.area, run, warnings->causes()));
                }});
  if (status != kExitSuccess) return status;
  console.end_progress();
  console.result("area " + std::to_string(settings.area) + ": " + std::to_string(counts.added) + " added, " +
                 std::to_string(counts.updated) + " updated, " + std::to_string(counts.replaced) + " replaced, " +
                 std::to_string(counts.unchanged) + " unchanged, " + std::to_string(counts.skipped) + " skipped");
  return kExitSuccess;
}
