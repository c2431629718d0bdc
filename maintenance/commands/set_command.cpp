/*
 * Turns the options into a set of field changes and applies them to one file of an area. Every
 * option is parsed before change_base is called, so a bad value ends as a usage error without the
 * base being opened for it. Inside the change the file is looked up by name, changed by its id,
 * and the values set are then recorded against later imports.
 */
#include "maintenance/commands/base_change.h"
#include "maintenance/commands/command_options.h"
#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/storage/file_lookup.h"

int run_set(const CommandContext& command) {
  const CommandLine& line = command.line;
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return command.usage_error(area.error());
  const std::string& name = line.operands[2];

  FileChanges changes;
  const Result<std::optional<std::string>> description = description_option(line);
  if (!description.ok()) return command.usage_error(description.error());
  changes.description = description.value();
  const Result<std::optional<std::string>> uploader = uploader_option(line);
  if (!uploader.ok()) return command.usage_error(uploader.error());
  changes.uploader = uploader.value();
  if (const auto downloads = line.value(option::downloads)) {
    const Result<std::int64_t> count = parse_count("--downloads", *downloads);
    if (!count.ok()) return command.usage_error(count.error());
    changes.downloads = count.value();
  }
  // Refused here because the two assignments below would otherwise let --listable win without a
  // word.
  if (line.has(option::hidden) && line.has(option::listable)) {
    return command.usage_error("--hidden and --listable exclude each other");
  }
  if (line.has(option::hidden)) changes.listable = 0;
  if (line.has(option::listable)) changes.listable = 1;
  const Result<std::optional<std::string>> date = file_date_option(line);
  if (!date.ok()) return command.usage_error(date.error());
  changes.file_date = date.value();
  const Result<std::optional<std::int64_t>> uploaded = upload_moment_option(line);
  if (!uploaded.ok()) return command.usage_error(uploaded.error());
  changes.uploaded = uploaded.value();
  // Asks whether a value is present, not what it is: an upload time of 0 is still a change.
  if (!changes.description && !changes.uploader && !changes.downloads && !changes.listable && !changes.file_date &&
      !changes.uploaded) {
    return command.usage_error(
        "nothing to change: give --desc, --downloads, --uploader, --hidden, --listable, --date or --uploaded");
  }

  std::string changed_name;
  const int status = change_base(command, {.undone = "nothing changed", .work = [&](WritableBase& base) -> ChangeStep {
    const Result<NamedFile> file = find_file(base, area.value(), name);
    // With false the message stands alone, without "nothing changed": "NOPE: no such file in area
    // 1".
    if (!file.ok()) return ChangeFailure{file.error(), false};
    changed_name = file.value().name;
    // A ChangeStep that holds something is a failure; it ends the work before anything is recorded
    // as kept.
    if (ChangeStep changed = change_step(base.change(file.value().id, changes))) return changed;
    // What is set here is the operator's: later imports keep it.
    return change_step(base.keep_as_set(file.value().id, area.value(), file.value().name, kept_values(changes)));
  }});
  if (status != kExitSuccess) return status;
  command.console.result("area " + std::to_string(area.value()) + ": " + changed_name + " changed");
  return kExitSuccess;
}
