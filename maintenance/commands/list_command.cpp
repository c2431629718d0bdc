#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/commands/file_table.h"
#include "maintenance/storage/file_base.h"

int run_list(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "list", wait.error());
  std::optional<std::int64_t> area;
  if (line.operands.size() > 1) {
    const Result<std::int64_t> number = parse_area(line.operands[1]);
    if (!number.ok()) return usage_error(console, "list", number.error());
    area = number.value();
  }
  Result<FileBase> base = FileBase::open(line.operands[0], FileBase::Access::read_only, wait.value());
  if (!base.ok()) return fail(console, base.error());
  const Result<std::vector<FileRow>> rows = base.value().rows(area);
  if (!rows.ok()) return fail(console, rows.error());
  console.output(format_file_table(rows.value(), area));
  return kExitSuccess;
}
