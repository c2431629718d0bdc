#include <ctime>

#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/common/stop_signals.h"
#include "maintenance/import/import_files.h"
#include "maintenance/storage/writable_base.h"

int run_add(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "add", wait.error());
  Result<StoreSettings> store = store_settings_option(line);
  if (!store.ok()) return usage_error(console, "add", store.error());
  Result<GatherOptions> gathering = gather_options(line);
  if (!gathering.ok()) return usage_error(console, "add", gathering.error());
  const Result<std::optional<std::string>> description = description_option(line);
  if (!description.ok()) return usage_error(console, "add", description.error());
  const bool hidden = line.has("hidden");

  // From here on a stop signal ends the command as a whole: nothing is stored.
  catch_stop_signals();
  ArchiveReader archives(ArchiveTools::for_this_program());
  Result<WritableBase> base = WritableBase::open(line.operands[0], WritableBase::Access::read_write, wait.value());
  if (!base.ok()) return fail_undone(console, base.error(), "nothing added");

  gathering.value().archives = &archives;
  Result<ImportFile> file =
      gather_file(line.operands[2], gathering.value(), console, !description.value().has_value());
  if (!file.ok()) return fail_undone(console, file.error(), "nothing added");
  archives.report(console);
  archives.finish();
  if (description.value()) {
    file.value().description = *description.value();
    file.value().description_source = DescriptionSource::given;
  }

  StoreSettings& settings = store.value();
  settings.now = static_cast<std::int64_t>(std::time(nullptr));
  settings.listable = hidden ? 0 : 1;
  settings.named_file = true;
  if (hidden) settings.renewed_listable = 0;

  ImportCounts counts;
  Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base.value());
  if (!transaction.ok()) return fail_undone(console, transaction.error(), "nothing added");
  if (Status stored = store_files(base.value(), settings, {file.value()}, console, counts); !stored.ok()) {
    return fail_undone(console, stored.error(), "nothing added");
  }
  if (stop_signal() != 0) return fail_undone(console, stop_message(), "nothing added");
  if (Status committed = transaction.value()->commit(); !committed.ok()) {
    return fail_undone(console, committed.error(), "nothing added");
  }
  const char* what = counts.added > 0      ? "added "
                     : counts.replaced > 0 ? "replaced "
                     : counts.updated > 0  ? "updated "
                                           : "unchanged ";
  console.result("area " + std::to_string(settings.area) + ": " + what + std::string(file.value().name()));
  return kExitSuccess;
}
