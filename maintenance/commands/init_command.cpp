/*
 * Creates a file base in the directory given as the first operand. Finding one there already is
 * reported as a result, not a failure, so a repeated run succeeds too.
 */
#include "maintenance/commands/commands.h"
#include "maintenance/storage/writable_base.h"

int run_init(const CommandContext& command) {
  const std::string& directory = command.line.operands[0];
  const Result<WritableBase::Creation> created = WritableBase::create(directory, command.wait);
  if (!created.ok()) return command.fail(created.error());
  if (created.value() == WritableBase::Creation::created) {
    command.console.result(directory + ": file base created");
  } else {
    command.console.result(directory + ": holds a file base already; left as it is");
  }
  return kExitSuccess;
}
