/*
 * Runs the steps of a change in their fixed order and turns the first failure into the exit
 * status. A step gives an empty optional to let the next one run. `base` is declared before
 * `transaction`, so on every return the transaction is destroyed while the base still exists.
 */
#include "maintenance/commands/base_change.h"

#include <memory>

#include "maintenance/common/stop_signals.h"

ChangeStep change_step(const Status& status) {
  if (status.ok()) return std::nullopt;
  return ChangeFailure{status.error()};
}

int change_base(const CommandContext& command, const BaseChange& change) {
  const auto failed = [&](const ChangeFailure& failure) {
    return failure.under_way ? command.fail_undone(failure.message, change.undone) : command.fail(failure.message);
  };
  Result<WritableBase> base =
      WritableBase::open(command.line.operands.at(0),
                         change.read_only ? WritableBase::Access::read_only : WritableBase::Access::read_write,
                         command.wait);
  if (!base.ok()) return failed({base.error(), change.stoppable});
  if (change.before) {
    if (const ChangeStep step = change.before(base.value())) return failed(*step);
  }
  std::unique_ptr<WriteTransaction> transaction;
  if (!change.read_only) {
    Result<std::unique_ptr<WriteTransaction>> begun = WriteTransaction::begin(base.value());
    if (!begun.ok()) return failed({begun.error()});
    transaction = std::move(begun.value());
  }
  if (const ChangeStep step = change.work(base.value())) return failed(*step);
  // The last look for a stop: a signal that comes after this line no longer keeps the commit from
  // being made.
  if (stop_signal() != 0) return failed({stop_message()});
  if (transaction) {
    if (const ChangeStep step = change_step(transaction->commit())) return failed(*step);
  }
  return kExitSuccess;
}
