/*
 * Stores one file, the third operand, in an area of a base. The options are read first, so that a
 * wrong one gives the usage status before the base is opened. change_base then calls two steps in
 * turn: `before` reads the file into `file` and completes `settings`, and `work` stores it and
 * fills `counts`. Both steps capture these locals by reference, and change_base calls them before
 * it returns.
 */
#include <ctime>

#include "maintenance/commands/base_change.h"
#include "maintenance/commands/command_options.h"
#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/common/stop_signals.h"
#include "maintenance/import/import_files.h"

int run_add(const CommandContext& command) {
  const CommandLine& line = command.line;
  Console& console = command.console;
  Result<StoreSettings> store = store_settings_option(line);
  if (!store.ok()) return command.usage_error(store.error());
  Result<GatherOptions> gathering = gather_options(line);
  if (!gathering.ok()) return command.usage_error(gathering.error());
  const Result<std::optional<std::string>> description = description_option(line);
  if (!description.ok()) return command.usage_error(description.error());
  const bool hidden = line.has(option::hidden);

  // From here on a stop signal ends the command as a whole: nothing is stored.
  catch_stop_signals();
  ArchiveReader archives(ArchiveTools::for_this_program());
  gathering.value().archives = &archives;
  std::optional<ImportFile> file;
  StoreSettings& settings = store.value();
  ImportCounts counts;
  const int status = change_base(
      command, {.undone = "nothing added",
                .stoppable = true,
                .before = [&](WritableBase&) -> ChangeStep {
                  Result<ImportFile> gathered =
                      gather_file(line.operands[2], gathering.value(), console, !description.value().has_value());
                  // under_way keeps its default of true, so "; nothing added" follows the message.
                  if (!gathered.ok()) return ChangeFailure{gathered.error()};
                  file = std::move(gathered.value());
                  archives.report(console);
                  archives.finish();
                  // This asks whether --desc was given, not whether it holds text: an empty
                  // description given by the user still replaces the gathered one.
                  if (description.value()) {
                    file->description = *description.value();
                    file->description_source = DescriptionSource::given;
                  }
                  settings.now = static_cast<std::int64_t>(std::time(nullptr));
                  settings.listable = hidden ? 0 : 1;
                  settings.named_file = true;
                  if (hidden) settings.renewed_listable = 0;
                  return std::nullopt;
                },
                .work = [&](WritableBase& base) {
                  // `file` holds a value here, since change_base runs this step only after
                  // `before` gave no failure.
                  return change_step(store_files(base, settings, {*file}, console, counts));
                }});
  if (status != kExitSuccess) return status;
  // Only one file is stored, so the first count above zero names the outcome; with all three at
  // zero the file was left unchanged.
  const char* what = counts.added > 0      ? "added "
                     : counts.replaced > 0 ? "replaced "
                     : counts.updated > 0  ? "updated "
                                           : "unchanged ";
  console.result("area " + std::to_string(settings.area) + ": " + what + std::string(file->name()));
  return kExitSuccess;
}
