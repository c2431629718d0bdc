#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/storage/writable_base.h"

int run_init(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "init", wait.error());
  const std::string& directory = line.operands[0];
  const Result<WritableBase::Creation> created = WritableBase::create(directory, wait.value());
  if (!created.ok()) return fail(console, created.error());
  if (created.value() == WritableBase::Creation::created) {
    console.result(directory + ": file base created");
  } else {
    console.result(directory + ": holds a file base already; left as it is");
  }
  return kExitSuccess;
}
