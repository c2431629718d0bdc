#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/storage/writable_base.h"
#include "maintenance/storage/file_lookup.h"

int run_set(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "set", wait.error());
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return usage_error(console, "set", area.error());
  const std::string& name = line.operands[2];

  FileChanges changes;
  const Result<std::optional<std::string>> description = description_option(line);
  if (!description.ok()) return usage_error(console, "set", description.error());
  changes.description = description.value();
  const Result<std::optional<std::string>> uploader = uploader_option(line);
  if (!uploader.ok()) return usage_error(console, "set", uploader.error());
  changes.uploader = uploader.value();
  if (const auto downloads = line.value("downloads")) {
    const Result<std::int64_t> count = parse_count("--downloads", *downloads);
    if (!count.ok()) return usage_error(console, "set", count.error());
    changes.downloads = count.value();
  }
  if (line.has("hidden") && line.has("listable")) {
    return usage_error(console, "set", "--hidden and --listable exclude each other");
  }
  if (line.has("hidden")) changes.listable = 0;
  if (line.has("listable")) changes.listable = 1;
  const Result<std::optional<std::string>> date = file_date_option(line);
  if (!date.ok()) return usage_error(console, "set", date.error());
  changes.file_date = date.value();
  const Result<std::optional<std::int64_t>> uploaded = upload_moment_option(line);
  if (!uploaded.ok()) return usage_error(console, "set", uploaded.error());
  changes.uploaded = uploaded.value();
  if (!changes.description && !changes.uploader && !changes.downloads && !changes.listable && !changes.file_date &&
      !changes.uploaded) {
    return usage_error(console, "set",
                       "nothing to change: give --desc, --downloads, --uploader, --hidden, --listable, --date or "
                       "--uploaded");
  }

  Result<WritableBase> base = WritableBase::open(line.operands[0], WritableBase::Access::read_write, wait.value());
  if (!base.ok()) return fail(console, base.error());
  Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base.value());
  if (!transaction.ok()) return fail(console, transaction.error() + "; nothing changed");
  const Result<NamedFile> file = find_file(base.value(), area.value(), name);
  if (!file.ok()) return fail(console, file.error());
  if (Status changed = base.value().change(file.value().id, changes); !changed.ok()) {
    return fail(console, changed.error() + "; nothing changed");
  }
  if (Status kept = base.value().keep_as_set(file.value().id, area.value(), file.value().name, kept_values(changes));
      !kept.ok()) {
    return fail(console, kept.error() + "; nothing changed");
  }
  if (Status committed = transaction.value()->commit(); !committed.ok()) {
    return fail(console, committed.error() + "; nothing changed");
  }
  console.result("area " + std::to_string(area.value()) + ": " + file.value().name + " changed");
  return kExitSuccess;
}
