#include <ctime>
#include <iterator>

#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/common/stop_signals.h"
#include "maintenance/import/import_files.h"
#include "maintenance/import/warning_memory.h"
#include "maintenance/storage/writable_base.h"

int run_import(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "import", wait.error());
  Result<StoreSettings> store = store_settings_option(line);
  if (!store.ok()) return usage_error(console, "import", store.error());
  Result<GatherOptions> gathering = gather_options(line);
  if (!gathering.ok()) return usage_error(console, "import", gathering.error());

  // From here on a stop signal ends the import as a whole: nothing of it is stored.
  catch_stop_signals();
  ArchiveReader archives(ArchiveTools::for_this_program());
  Result<WritableBase> base = WritableBase::open(line.operands[0], WritableBase::Access::read_write, wait.value());
  if (!base.ok()) return fail_undone(console, base.error(), "nothing imported");

  // With --quiet, what the last import of these directories told is not told again.
  const std::vector<std::string> directories(line.operands.begin() + 2, line.operands.end());
  const std::int64_t run = import_run_key(directories, gathering.value().recursive);
  Result<std::vector<std::int64_t>> told = base.value().warning_causes(store.value().area, run);
  if (!told.ok()) return fail_undone(console, told.error(), "nothing imported");
  WarningMemory warnings(told.value(), line.has("quiet"));
  console.sieve_warnings([&warnings](std::string_view, std::string_view cause) { return warnings.tell(cause); });

  gathering.value().archives = &archives;
  ImportCounts counts;
  std::vector<ImportFile> files;
  for (std::size_t i = 2; i < line.operands.size(); ++i) {
    Result<std::vector<ImportFile>> gathered = gather_directory(line.operands[i], gathering.value(), console, counts);
    if (!gathered.ok()) return fail_undone(console, gathered.error(), "nothing imported");
    if (files.empty()) {
      files = std::move(gathered.value());
    } else {
      files.insert(files.end(), std::make_move_iterator(gathered.value().begin()),
                   std::make_move_iterator(gathered.value().end()));
    }
  }
  archives.report(console);
  archives.finish();

  StoreSettings& settings = store.value();
  settings.now = static_cast<std::int64_t>(std::time(nullptr));
  settings.refresh = line.has("refresh");
  Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base.value());
  if (!transaction.ok()) return fail_undone(console, transaction.error(), "nothing imported");
  if (Status stored = store_files(base.value(), settings, std::move(files), console, counts); !stored.ok()) {
    return fail_undone(console, stored.error(), "nothing imported");
  }
  if (Status remembered = base.value().replace_warning_causes(settings.area, run, warnings.causes());
      !remembered.ok()) {
    return fail_undone(console, remembered.error(), "nothing imported");
  }
  if (stop_signal() != 0) return fail_undone(console, stop_message(), "nothing imported");
  if (Status committed = transaction.value()->commit(); !committed.ok()) {
    return fail_undone(console, committed.error(), "nothing imported");
  }
  console.end_progress();
  console.result("area " + std::to_string(settings.area) + ": " + std::to_string(counts.added) + " added, " +
                 std::to_string(counts.updated) + " updated, " + std::to_string(counts.replaced) + " replaced, " +
                 std::to_string(counts.unchanged) + " unchanged, " + std::to_string(counts.skipped) + " skipped");
  return kExitSuccess;
}
