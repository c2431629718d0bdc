#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/descriptions/files_bbs_writer.h"
#include "maintenance/storage/writable_base.h"

int run_export(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "export", wait.error());
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return usage_error(console, "export", area.error());

  Result<WritableBase> base = WritableBase::open(line.operands[0], WritableBase::Access::read_only, wait.value());
  if (!base.ok()) return fail(console, base.error());
  const Result<std::vector<FileRow>> rows = base.value().rows(area.value());
  if (!rows.ok()) return fail(console, rows.error());
  if (rows.value().empty()) console.warning("area " + std::to_string(area.value()) + " holds no files");

  // Downloads and dates are always written (--counters is kept for older scripts).
  const WrittenFilesBbs written = write_files_bbs(rows.value());
  for (const std::string& name : written.unreadable_names) {
    console.warning(name + ": a name with a blank and a double quote does not read back from a FILES.BBS");
  }
  console.output(written.bytes);
  return kExitSuccess;
}
