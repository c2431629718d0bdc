// `filebase prune`: takes out of an area the files that are gone from its directories.
// A file stays while one of the directories holds an entry of its name, compared
// ignoring ASCII case as an import matches names ("a.zip" keeps "A.ZIP"), whatever the
// entry now is: a file that cannot be looked at is not taken for gone. Every directory
// must be readable, so that a mistyped or unmounted one empties nothing. With
// --recursive the names of the whole tree below each directory count, as an import
// --recursive takes them.
#include "maintenance/commands/base_change.h"
#include "maintenance/commands/command_options.h"
#include "maintenance/commands/commands.h"
#include "maintenance/common/byte_text.h"
#include "maintenance/common/case_folded_names.h"
#include "maintenance/import/directory_tree.h"

int run_prune(const CommandContext& command) {
  const CommandLine& line = command.line;
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return command.usage_error(area.error());
  const bool dry_run = line.has(option::dry_run);

  CaseFoldedNames on_disk;
  TreeWalk walk;
  walk.enter = [](const DirectoryEntry&) { return true; };
  walk.visit = [&on_disk](const DirectoryListing& listing, const std::string&) {
    if (on_disk.empty()) on_disk.reserve(listing.entries.size());  // a tree's others grow it as they come
    for (const DirectoryEntry& entry : listing.entries) on_disk.add(entry.name);
    return success();
  };
  walk.reached_again = [](const std::string&, const std::string&) {};
  for (std::size_t i = 2; i < line.operands.size(); ++i) {
    if (Status walked = walk_directories(line.operands[i], line.has(option::recursive), walk); !walked.ok()) {
      return command.fail_undone(walked.error(), "nothing removed");
    }
  }

  std::vector<std::string> gone;
  std::size_t kept = 0;
  const int status = change_base(
      command, {.undone = "nothing removed", .read_only = dry_run, .work = [&](WritableBase& base) -> ChangeStep {
        const Result<std::vector<NamedFile>> files = base.names_in_area(area.value());
        if (!files.ok()) return ChangeFailure{files.error()};
        for (const NamedFile& file : files.value()) {
          if (on_disk.contains(file.name)) {
            ++kept;
            continue;
          }
          if (!dry_run) {
            if (ChangeStep removed = change_step(base.remove(file.id))) return removed;
          }
          gone.push_back(file.name);
        }
        // The records of the removed files' origins go with them.
        if (!dry_run) return change_step(base.forget_stale_origins());
        return std::nullopt;
      }});
  if (status != kExitSuccess) return status;

  // Named once the change is stored: after a failure above nothing was removed.
  const std::string prefix = "area " + std::to_string(area.value()) + ": ";
  const std::string removed = dry_run ? " would be removed" : " removed";
  for (const std::string& name : gone) command.console.result(prefix + printable(name) + removed);
  command.console.result(prefix + std::to_string(gone.size()) + removed + ", " + std::to_string(kept) + " kept");
  return kExitSuccess;
}
