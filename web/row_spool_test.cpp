/*
 * Bounds of 10 and 4 bytes make a few short rows cross from memory to the scratch file, and what
 * is read back is compared with what was appended. The counter `made` shows when a file is asked
 * for, and that it is asked for once.
 */
#include "web/row_spool.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "testing/temp_dir.h"

namespace web {
namespace {

platform::FileDescriptor unnamed_file(const test_files::TempDir& dir, int& made) {
  ++made;
  return platform::FileDescriptor(open(dir.path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
}

std::string read_all(RowSpool& spool, std::uint64_t from, std::uint64_t to) {
  std::string out;
  EXPECT_TRUE(spool.read(from, to, [&out](std::string_view piece) { out += piece; }));
  return out;
}

TEST(RowSpool, GivesBackWhatItHoldsInMemoryAndBeyond) {
  test_files::TempDir dir;
  int made = 0;
  RowSpool spool([&] { return unnamed_file(dir, made); }, 10);
  spool.append("row 1\n");
  EXPECT_EQ(made, 0);  // all in memory
  EXPECT_EQ(read_all(spool, 0, 6), "row 1\n");
  spool.append("row 2\n");
  spool.append("row 3\n");
  EXPECT_EQ(made, 1);
  std::string big(200'000, 'b');
  spool.append(big);
  // The file now has 200018 bytes, 18 of rows and then `big`, which passes the bound by itself;
  // these 4 stay in memory.
  spool.append("last");
  EXPECT_EQ(spool.size(), 18 + big.size() + 4);
  EXPECT_EQ(read_all(spool, 0, spool.size()), "row 1\nrow 2\nrow 3\n" + big + "last");
  EXPECT_EQ(read_all(spool, 6, 12), "row 2\n");                  // from the scratch file
  EXPECT_EQ(read_all(spool, 16, 21), "3\nbbb");                  // across
  // The last 2 bytes of `big` come from the file, the other 4 from memory.
  EXPECT_EQ(read_all(spool, spool.size() - 6, spool.size()), "bblast");
  EXPECT_EQ(read_all(spool, 4, 4), "");
  spool.clear();
  spool.append("again");
  EXPECT_EQ(read_all(spool, 0, 5), "again");
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(spool.failed());

  // Bytes made in place: in memory while they fit, else through the scratch file.
  const auto fill = [](char c) { return [c](char* at) { std::fill(at, at + 4, c); }; };
  EXPECT_EQ(spool.append_made(4, fill('x')), "xxxx");
  // 9 bytes are held and 4 more would pass 10, so the 9 go to the file and only these are held.
  EXPECT_EQ(spool.append_made(4, fill('y')), "yyyy");
  EXPECT_EQ(read_all(spool, 0, spool.size()), "againxxxxyyyy");
  EXPECT_EQ(spool.append_made(0, fill('z')), "");
  EXPECT_FALSE(spool.failed());
}

TEST(RowSpool, WithoutAScratchFileItFails) {
  RowSpool spool([] { return platform::FileDescriptor(); }, 4);
  spool.append("ab");
  // 2 bytes held and 4 more pass the bound of 4, so "ab" has to be spilled, and no file comes.
  spool.append("cdef");
  EXPECT_TRUE(spool.failed());
  EXPECT_FALSE(spool.read(0, 2, [](std::string_view) {}));
}

}  // namespace
}  // namespace web
