#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/storage/writable_base.h"
#include "maintenance/storage/file_lookup.h"

int run_remove(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "remove", wait.error());
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return usage_error(console, "remove", area.error());
  const std::string& name = line.operands[2];

  Result<WritableBase> base = WritableBase::open(line.operands[0], WritableBase::Access::read_write, wait.value());
  if (!base.ok()) return fail(console, base.error());
  Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base.value());
  if (!transaction.ok()) return fail(console, transaction.error() + "; nothing removed");
  const Result<NamedFile> file = find_file(base.value(), area.value(), name);
  if (!file.ok()) return fail(console, file.error());
  if (Status removed = base.value().remove(file.value().id); !removed.ok()) {
    return fail(console, removed.error() + "; nothing removed");
  }
  if (Status committed = transaction.value()->commit(); !committed.ok()) {
    return fail(console, committed.error() + "; nothing removed");
  }
  console.result("area " + std::to_string(area.value()) + ": " + file.value().name + " removed");
  return kExitSuccess;
}
