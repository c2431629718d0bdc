// `filebase move`: a file goes to another area with everything the base says about it
// (id, dates, downloads, uploader, listing, description). Two files of one name,
// ignoring case, in one area would be one file to an import, so the move is refused
// when the new area holds the name already.
#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/common/byte_text.h"
#include "maintenance/storage/writable_base.h"
#include "maintenance/storage/file_lookup.h"

int run_move(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "move", wait.error());
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return usage_error(console, "move", area.error());
  const std::string& name = line.operands[2];
  const Result<std::int64_t> new_area = parse_area(line.operands[3]);
  if (!new_area.ok()) return usage_error(console, "move", "NEW" + new_area.error());
  if (new_area.value() == area.value()) return usage_error(console, "move", "NEWAREA must differ from AREA");

  Result<WritableBase> base = WritableBase::open(line.operands[0], WritableBase::Access::read_write, wait.value());
  if (!base.ok()) return fail(console, base.error());
  Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base.value());
  if (!transaction.ok()) return fail(console, transaction.error() + "; nothing moved");
  const Result<NamedFile> file = find_file(base.value(), area.value(), name);
  if (!file.ok()) return fail(console, file.error());
  const std::string target = "area " + std::to_string(new_area.value());
  const Result<std::vector<NamedFile>> there = base.value().names_in_area(new_area.value());
  if (!there.ok()) return fail(console, there.error() + "; nothing moved");
  for (const NamedFile& other : there.value()) {
    if (equal_ignoring_ascii_case(other.name, file.value().name)) {
      return fail(console, printable(file.value().name) + ": " + target + " holds " + printable(other.name) +
                               " already; nothing moved");
    }
  }

  FileChanges changes;
  changes.area = new_area.value();
  if (Status changed = base.value().change(file.value().id, changes); !changed.ok()) {
    return fail(console, changed.error() + "; nothing moved");
  }
  if (Status committed = transaction.value()->commit(); !committed.ok()) {
    return fail(console, committed.error() + "; nothing moved");
  }
  console.result("area " + std::to_string(area.value()) + ": " + printable(file.value().name) + " moved to " + target);
  return kExitSuccess;
}
