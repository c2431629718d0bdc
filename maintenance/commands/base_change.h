#pragma once
// A change of the base by a command that writes (import, add, set, move, remove,
// prune), in the order they share:
//   the base (the command's first operand) opened; `before` done, outside the
//   transaction (an import reads its directories and archives there, so that other
//   writers need not wait for it); the write transaction begun; `work` done in it;
//   committed, unless a stop signal has come by then, which undoes it all.
// Every failure on the way ends the command with "filebase: ERROR; nothing X" (`undone`;
// the stop in place of ERROR once a stop signal has come), except two that are said
// as they are, "filebase: ERROR": a base that cannot be opened by a command that
// catches no stop signals, and a failure of the work before it tried anything (a file
// that is not there). With `read_only` (prune --dry-run) the base is opened only to be
// read, and nothing is begun or committed.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "maintenance/commands/command_context.h"
#include "maintenance/common/result.h"
#include "maintenance/storage/writable_base.h"

/// How a step of a change failed: `message`, and whether the change was under way
/// (then "; nothing X" follows) or nothing had been tried.
struct ChangeFailure {
  std::string message;
  bool under_way = true;
};
/// What a step of a change gives: nothing when it is done.
using ChangeStep = std::optional<ChangeFailure>;

/// `status` as a step of a change under way.
ChangeStep change_step(const Status& status);

struct BaseChange {
  std::string_view undone;  ///< "nothing imported", said after a failure
  bool read_only = false;
  /// The command catches the stop signals (import, add): a stop may end the wait for
  /// the base, so a failure to open it says "; nothing X" too.
  bool stoppable = false;
  std::function<ChangeStep(WritableBase&)> before = nullptr;  ///< may be empty
  std::function<ChangeStep(WritableBase&)> work = nullptr;
};

/// Makes the change; kExitSuccess once it is stored (the caller then says what was
/// done), else the failure said and kExitFailure.
int change_base(const CommandContext& command, const BaseChange& change);
