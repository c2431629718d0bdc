/*
 * Stores rows in batches, with two buffers that change roles: the caller fills one while a worker
 * thread inserts the other. A full batch goes through hand_over() into handed_over_, where
 * store_handed_over() picks it up, inserts it and clears the slot. The row buffers are not locked
 * themselves; the slot decides which side may touch them. finish() has to be called at the end,
 * since the destructor drops a partly filled batch.
 */
#include "maintenance/import/batch_inserter.h"

#include <span>
#include <system_error>

BatchInserter::BatchInserter(WritableBase& base, std::size_t rows_per_batch) : base_(base) {
  for (std::vector<FileRow>& batch : batches_) batch.resize(rows_per_batch);
  for (std::vector<FileOrigin>& batch : origins_) batch.resize(rows_per_batch);
  try {
    thread_ = std::jthread([this] { store_handed_over(); });
  } catch (const std::system_error&) {
    // No thread: hand_over() stores each batch itself.
  }
}

BatchInserter::~BatchInserter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}  // thread_ is joined, after the batch it may be storing

Status BatchInserter::row_filled() {
  ++filled_;
  if (filled_ < batches_[filling_].size()) return success();
  return hand_over();
}

// Waits only for the batch already handed over; rows in the one being filled stay there.
Status BatchInserter::pause() {
  std::unique_lock lock(mutex_);
  return wait_until_idle(lock);
}

Status BatchInserter::finish() {
  if (filled_ > 0) {
    if (Status handed = hand_over(); !handed.ok()) return handed;
  }
  return pause();
}

Status BatchInserter::wait_until_idle(std::unique_lock<std::mutex>& lock) {
  // A failure ends the wait as well and is never cleared, so later calls that wait report it
  // again.
  changed_.wait(lock, [this] { return !handed_over_ || failure_; });
  if (failure_) return *failure_;
  return success();
}

Status BatchInserter::hand_over() {
  const std::size_t batch = filling_;
  const std::size_t rows = filled_;
  filling_ = 1 - filling_;
  filled_ = 0;
  if (!thread_.joinable()) {
    const std::span<const FileRow> handed(batches_[batch].data(), rows);
    const std::span<const FileOrigin> origins(origins_[batch].data(), rows);
    if (Status inserted = base_.insert(handed, origins); !inserted.ok()) return inserted;
    stored_ += rows;
    return success();
  }
  std::unique_lock lock(mutex_);
  // The batch now to be filled was handed over last time: it must be stored first.
  if (Status idle = wait_until_idle(lock); !idle.ok()) return idle;
  handed_over_.emplace(batch, rows);
  lock.unlock();
  changed_.notify_all();
  return success();
}

void BatchInserter::store_handed_over() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return handed_over_ || stopping_; });
    if (stopping_) return;  // what is left would be rolled back: the caller gave up
    const auto [batch, rows] = *handed_over_;
    // The lock is not held during the insert, so the destructor can set stopping_ meanwhile;
    // handed_over_ stays set, so nobody takes the inserter for idle.
    lock.unlock();
    Status inserted = base_.insert(std::span<const FileRow>(batches_[batch].data(), rows),
                                   std::span<const FileOrigin>(origins_[batch].data(), rows));
    lock.lock();
    if (inserted.ok()) {
      stored_ += rows;
    } else {
      failure_ = inserted.failure();
    }
    // Cleared only after the insert, because an empty slot tells the caller's side that these
    // buffers may be filled again.
    handed_over_.reset();
    changed_.notify_all();
    if (failure_) return;
  }
}
