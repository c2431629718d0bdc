/*
 * Prints the files of one area, or of each area the base reports, as tables. run_list holds one
 * read transaction while list_area goes over the rows twice, and the count they share decides both
 * the gaps between tables and whether the empty-table text appears.
 */
#include "maintenance/commands/commands.h"
#include "maintenance/commands/file_table.h"
#include "maintenance/storage/writable_base.h"

namespace {

/// Writes the table of one area, its rows measured first, then written, unless it
/// holds no files; `listed` counts the areas written.
Status list_area(WritableBase& base, std::int64_t area, std::size_t& listed, Console& console) {
  AreaTable table;
  bool any = false;
  Status measured = base.each_row(area, false, [&](const FileRow& row) {
    table.measure(row);
    any = true;
    return success();
  });
  // An area without rows returns its successful status here, before listed is raised, so it leaves
  // neither heading nor gap.
  if (!measured.ok() || !any) return measured;
  // The count before the increment is tested: at 0 the first heading gets no leading line break,
  // at 1 the second does.
  console.output((listed++ > 0 ? "\n" : "") + table.heading(area));
  return base.each_row(area, true, [&](const FileRow& row) {
    console.output(table.lines(row));
    return success();
  });
}

}  // namespace

int run_list(const CommandContext& command) {
  const CommandLine& line = command.line;
  Console& console = command.console;
  std::optional<std::int64_t> area;
  if (line.operands.size() > 1) {
    const Result<std::int64_t> number = parse_area(line.operands[1]);
    if (!number.ok()) return command.usage_error(number.error());
    area = number.value();
  }
  Result<WritableBase> base = WritableBase::open(line.operands[0], WritableBase::Access::read_only, command.wait);
  if (!base.ok()) return command.fail(base.error());
  // Both passes over every area see the base at one moment.
  Result<std::unique_ptr<ReadTransaction>> reading = ReadTransaction::begin(base.value());
  if (!reading.ok()) return command.fail(reading.error());

  std::size_t listed = 0;
  const Status done = area ? list_area(base.value(), *area, listed, console)
                           : base.value().each_area([&](std::int64_t number) {
                               return list_area(base.value(), number, listed, console);
                             });
  if (!done.ok()) return command.fail(done.error());
  // Without an area operand the flag is false and 0 merely fills the number's place.
  if (listed == 0) console.output(empty_table(area.has_value(), area.value_or(0)));
  return kExitSuccess;
}
