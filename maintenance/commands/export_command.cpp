/*
 * Writes the files of one area to the console's output in the FILES.BBS format. The area is parsed
 * before the base is opened, so a wrong number gives the usage status without any wait for the
 * base; later failures give the failure status.
 */
#include "maintenance/commands/commands.h"
#include "maintenance/descriptions/files_bbs_writer.h"
#include "maintenance/storage/writable_base.h"

int run_export(const CommandContext& command) {
  const CommandLine& line = command.line;
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return command.usage_error(area.error());

  Result<WritableBase> base = WritableBase::open(line.operands[0], WritableBase::Access::read_only, command.wait);
  if (!base.ok()) return command.fail(base.error());
  const Result<std::vector<FileRow>> rows = base.value().rows(area.value());
  if (!rows.ok()) return command.fail(rows.error());
  // An empty area is no failure: the output is still written and the command succeeds.
  if (rows.value().empty()) command.console.warning("area " + std::to_string(area.value()) + " holds no files");

  // Downloads and dates are always written (--counters is kept for older scripts).
  const WrittenFilesBbs written = write_files_bbs(rows.value());
  for (const std::string& name : written.unreadable_names) {
    command.console.warning(name + ": a name with a blank and a double quote does not read back from a FILES.BBS");
  }
  command.console.output(written.bytes);
  return kExitSuccess;
}
