/*
 * Removes one file, given by name, from an area: the lookup and the removal run as one change
 * through change_base, and the result line is printed only when that has succeeded.
 */
#include "maintenance/commands/base_change.h"
#include "maintenance/commands/commands.h"
#include "maintenance/storage/file_lookup.h"

int run_remove(const CommandContext& command) {
  const CommandLine& line = command.line;
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return command.usage_error(area.error());
  const std::string& name = line.operands[2];

  std::string removed_name;
  const int status = change_base(command, {.undone = "nothing removed", .work = [&](WritableBase& base) -> ChangeStep {
    const Result<NamedFile> file = find_file(base, area.value(), name);
    if (!file.ok()) return ChangeFailure{file.error(), false};
    // Kept for the message, as the operand may differ from the stored name in case.
    removed_name = file.value().name;
    return change_step(base.remove(file.value().id));
  }});
  if (status != kExitSuccess) return status;
  command.console.result("area " + std::to_string(area.value()) + ": " + removed_name + " removed");
  return kExitSuccess;
}
