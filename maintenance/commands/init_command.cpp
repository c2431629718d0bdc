#include "maintenance/commands/command_support.h"
#include "maintenance/commands/commands.h"
#include "maintenance/storage/file_base.h"

int run_init(const CommandLine& line, Console& console) {
  const Result<std::chrono::milliseconds> wait = wait_option(line);
  if (!wait.ok()) return usage_error(console, "init", wait.error());
  const std::string& directory = line.operands[0];
  const Result<FileBase::Creation> created = FileBase::create(directory, wait.value());
  if (!created.ok()) return fail(console, created.error());
  if (created.value() == FileBase::Creation::created) {
    console.result(directory + ": file base created");
  } else {
    console.result(directory + ": holds a file base already; left as it is");
  }
  return kExitSuccess;
}
