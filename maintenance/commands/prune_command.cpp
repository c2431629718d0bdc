// `filebase prune`: takes out of an area the files that are gone from its directories.
// A file stays while one of the directories holds an entry of its name, compared
// ignoring ASCII case as an import matches names ("a.zip" keeps "A.ZIP"), whatever the
// entry now is: a file that cannot be looked at is not taken for gone. Every directory
// must be readable, so that a mistyped or unmounted one empties nothing. With
// --recursive the names of the whole tree below each directory count, as an import
// --recursive takes them.
#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/common/byte_text.h"
#include "maintenance/common/case_folded_names.h"
#include "maintenance/import/directory_tree.h"
#include "maintenance/storage/writable_base.h"

int run_prune(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "prune", wait.error());
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return usage_error(console, "prune", area.error());
  const bool dry_run = line.has("dry-run");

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
    if (Status walked = walk_directories(line.operands[i], line.has("recursive"), walk); !walked.ok()) {
      return fail(console, walked.error() + "; nothing removed");
    }
  }

  Result<WritableBase> base = WritableBase::open(
      line.operands[0], dry_run ? WritableBase::Access::read_only : WritableBase::Access::read_write, wait.value());
  if (!base.ok()) return fail(console, base.error());
  std::unique_ptr<WriteTransaction> transaction;
  if (!dry_run) {
    Result<std::unique_ptr<WriteTransaction>> begun = WriteTransaction::begin(base.value());
    if (!begun.ok()) return fail(console, begun.error() + "; nothing removed");
    transaction = std::move(begun.value());
  }
  const Result<std::vector<NamedFile>> files = base.value().names_in_area(area.value());
  if (!files.ok()) return fail(console, files.error() + "; nothing removed");

  std::vector<std::string> gone;
  for (const NamedFile& file : files.value()) {
    if (on_disk.contains(file.name)) continue;
    if (transaction) {
      if (Status removed = base.value().remove(file.id); !removed.ok()) {
        return fail(console, removed.error() + "; nothing removed");
      }
    }
    gone.push_back(file.name);
  }
  if (transaction) {
    if (Status forgotten = base.value().forget_stale_origins(); !forgotten.ok()) {
      return fail(console, forgotten.error() + "; nothing removed");
    }
    if (Status committed = transaction->commit(); !committed.ok()) {
      return fail(console, committed.error() + "; nothing removed");
    }
  }

  // Named once the change is stored: after a failure above nothing was removed.
  const std::string prefix = "area " + std::to_string(area.value()) + ": ";
  const std::string removed = dry_run ? " would be removed" : " removed";
  for (const std::string& name : gone) console.result(prefix + printable(name) + removed);
  console.result(prefix + std::to_string(gone.size()) + removed + ", " +
                 std::to_string(files.value().size() - gone.size()) + " kept");
  return kExitSuccess;
}
