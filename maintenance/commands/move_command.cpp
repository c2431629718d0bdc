// `filebase move`: a file goes to another area with everything the base says about it
// (id, dates, downloads, uploader, listing, description). Two files of one name,
// ignoring case, in one area would be one file to an import, so the move is refused
// when the new area holds the name already.
#include "maintenance/commands/base_change.h"
#include "maintenance/commands/commands.h"
#include "maintenance/common/byte_text.h"
#include "maintenance/storage/file_lookup.h"

int run_move(const CommandContext& command) {
  const CommandLine& line = command.line;
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return command.usage_error(area.error());
  const std::string& name = line.operands[2];
  const Result<std::int64_t> new_area = parse_area(line.operands[3]);
  if (!new_area.ok()) return command.usage_error("NEW" + new_area.error());
  if (new_area.value() == area.value()) return command.usage_error("NEWAREA must differ from AREA");

  const std::string target = "area " + std::to_string(new_area.value());
  std::string moved_name;
  const int status = change_base(command, {.undone = "nothing moved", .work = [&](WritableBase& base) -> ChangeStep {
    const Result<NamedFile> file = find_file(base, area.value(), name);
    if (!file.ok()) return ChangeFailure{file.error(), false};
    const Result<std::vector<NamedFile>> there = base.names_in_area(new_area.value());
    if (!there.ok()) return ChangeFailure{there.error()};
    for (const NamedFile& other : there.value()) {
      if (equal_ignoring_ascii_case(other.name, file.value().name)) {
        return ChangeFailure{printable(file.value().name) + ": " + target + " holds " + printable(other.name) +
                             " already"};
      }
    }
    moved_name = file.value().name;
    FileChanges changes;
    changes.area = new_area.value();
    return change_step(base.change(file.value().id, changes));
  }});
  if (status != kExitSuccess) return status;
  command.console.result("area " + std::to_string(area.value()) + ": " + printable(moved_name) + " moved to " +
                         target);
  return kExitSuccess;
}
