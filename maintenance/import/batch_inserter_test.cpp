// Rows stored batch by batch by a thread of their own: all of them, in order, with the
// base used between batches; and a failing batch stopping the storing.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "maintenance/import/batch_inserter.h"
#include "maintenance/storage/writable_base.h"
#include "maintenance/testing/test_support.h"

namespace {

constexpr std::chrono::milliseconds kWait{1000};

// Leaves `id` alone, so that SQLite gives it. The other values follow from `i`, and the
// description is `i` bytes long, so a row lost, repeated or mixed up with another shows in the
// comparison.
void fill(FileRow& row, int i) {
  row.area = 1;
  row.name = "file-" + std::to_string(i);
  row.size = i;
  row.file_date = "2001-02-03";
  row.uploaded = 1000 + i;
  row.uploader = "Sysop";
  row.downloads = 0;
  row.listable = 1;
  row.description = std::string(static_cast<std::size_t>(i), 'd');
}

TEST(BatchInserter, StoresEveryRowInOrderAlsoWithTheBaseUsedBetween) {
  const TempDir dir;
  ASSERT_TRUE(WritableBase::create(dir.path(), kWait).ok());
  Result<WritableBase> base = WritableBase::open(dir.path(), WritableBase::Access::read_write, kWait);
  ASSERT_TRUE(base.ok()) << base.error();
  Result<std::unique_ptr<WriteTransaction>> transaction = WriteTransaction::begin(base.value());
  ASSERT_TRUE(transaction.ok());
  {
    // Ten rows in batches of three: 1-3, 4-6 and 7-9 are handed over as they fill, and row 10 is
    // left for finish(). The block ends the inserter, and with it its thread, before the commit.
    BatchInserter inserter(base.value(), 3);
    for (int i = 1; i <= 10; ++i) {
      fill(inserter.next_row(), i);
      ASSERT_TRUE(inserter.row_filled().ok());
      // Row 7 is then alone in the batch being filled; pause() waits for rows 4-6 and must leave
      // it there.
      if (i == 7) {  // the base's own use between batches
        ASSERT_TRUE(inserter.pause().ok());
        ASSERT_TRUE(base.value().names_in_area(1).ok());
      }
    }
    ASSERT_TRUE(inserter.finish().ok());
    EXPECT_EQ(inserter.stored(), 10u);
  }
  ASSERT_TRUE(transaction.value()->commit().ok());
  const std::vector<FileRow> rows = read_rows(dir / "filebase.db");
  ASSERT_EQ(rows.size(), 10u);
  for (int i = 1; i <= 10; ++i) {
    FileRow expected;
    fill(expected, i);
    // The base is new, so ids count from 1 in the order of storing: row `i` having id `i` proves
    // the order.
    expected.id = i;
    EXPECT_EQ(rows[static_cast<std::size_t>(i - 1)], expected);
  }
}

TEST(BatchInserter, AFailingBatchStopsTheStoring) {
  const TempDir dir;
  ASSERT_TRUE(WritableBase::create(dir.path(), kWait).ok());
  // A base opened for reading cannot store a row.
  Result<WritableBase> base = WritableBase::open(dir.path(), WritableBase::Access::read_only, kWait);
  ASSERT_TRUE(base.ok()) << base.error();
  BatchInserter inserter(base.value(), 2);
  Status status = success();
  // Rows 1-2 are handed over at row 2, but their failure may come back only from a later call, so
  // each status is checked.
  for (int i = 1; i <= 9 && status.ok(); ++i) {
    fill(inserter.next_row(), i);
    status = inserter.row_filled();
  }
  if (status.ok()) status = inserter.finish();
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().find("filebase.db"), std::string::npos) << status.error();
  // The failure is kept: a further call returns it again.
  EXPECT_FALSE(inserter.finish().ok());
  EXPECT_EQ(inserter.stored(), 0u);
  EXPECT_TRUE(read_rows(dir / "filebase.db").empty());
}

}  // namespace
