#pragma once
// New rows, each with its origin (file_origins.h), stored batch by batch by a thread of
// their own, while the caller fills the next batch: the base's work on one batch and the caller's on the next run side by
// side. Two batches take turns, and a batch is filled only once its last turn is stored.
//   - The caller uses the base for nothing else while a batch is being stored: before
//     any other call of the base it waits for the storing (pause()); the batch being
//     filled stays as it is.
//   - A batch that fails to be stored stops the storing: the failure is returned by the
//     next call, and no later batch is stored.
//   - When no thread can be started, each batch is stored by the caller as it is full.
#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "maintenance/common/file_row.h"
#include "maintenance/common/result.h"
#include "maintenance/storage/writable_base.h"

class BatchInserter {
 public:
  BatchInserter(WritableBase& base, std::size_t rows_per_batch);
  BatchInserter(const BatchInserter&) = delete;
  BatchInserter& operator=(const BatchInserter&) = delete;
  ~BatchInserter();

  /// The next row to fill, with the id it is to have (0: the next one SQLite gives).
  /// Its strings keep whatever room they had.
  FileRow& next_row() { return batches_[filling_][filled_]; }
  /// The origin of that row.
  FileOrigin& next_origin() { return origins_[filling_][filled_]; }
  /// Takes the row filled; a full batch is handed over to be stored.
  Status row_filled();
  /// Waits until the batch handed over is stored: the base is then free for other calls
  /// until the next batch is full.
  Status pause();
  /// Hands over the rows filled and waits until all are stored.
  Status finish();
  /// The rows stored; after pause() or finish().
  std::size_t stored() const { return stored_; }

 private:
  /// Hands over the batch being filled, once the one before is stored.
  Status hand_over();
  /// Waits until no batch is being stored; the first failure, if any.
  Status wait_until_idle(std::unique_lock<std::mutex>& lock);
  void store_handed_over();  // the thread's work

  WritableBase& base_;
  std::array<std::vector<FileRow>, 2> batches_;
  std::array<std::vector<FileOrigin>, 2> origins_;
  std::size_t filling_ = 0;  // the batch being filled
  std::size_t filled_ = 0;   // its rows filled
  std::size_t stored_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Under mutex_: the batch handed over and its rows, the first failure, the end.
  std::optional<std::pair<std::size_t, std::size_t>> handed_over_;
  std::optional<Failure> failure_;
  bool stopping_ = false;
  std::jthread thread_;  // last: joined before the rest goes
};
