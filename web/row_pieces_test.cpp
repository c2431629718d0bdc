#include "web/row_pieces.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "testing/temp_dir.h"

namespace web {
namespace {

std::string read_all(const RowPieces& rows, std::uint64_t from, std::uint64_t to) {
  std::string out;
  EXPECT_TRUE(rows.read(from, to, [&out](std::string_view piece) { out += piece; }));
  return out;
}

// Pieces written on several threads at once, added in an order of their own: the
// stream is the pieces in the order added, whatever their places in the file; a piece
// that goes on where the one before it ends in the file is read with it.
TEST(RowPieces, TheStreamIsThePiecesInTheOrderAdded) {
  test_files::TempDir dir;
  int made = 0;
  RowPieces rows([&] {
    ++made;
    return platform::FileDescriptor(open(dir.path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  });
  std::vector<std::string> texts;
  for (int i = 0; i < 8; ++i) texts.push_back(std::string(static_cast<std::size_t>(1000 * i + 1), static_cast<char>('a' + i)));
  texts.push_back(std::string(150'000, 'z'));  // more than one read at a time
  std::vector<std::uint64_t> places(texts.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    threads.emplace_back([&, i] {
      const std::optional<std::uint64_t> place = rows.write(texts[i]);
      ASSERT_TRUE(place);
      places[i] = *place;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(made, 1);
  std::string expected;
  for (const std::size_t i : {8u, 3u, 0u, 5u, 1u, 2u, 4u, 7u, 6u}) {
    rows.add(places[i], texts[i].size());
    expected += texts[i];
  }
  EXPECT_EQ(rows.size(), expected.size());
  EXPECT_EQ(read_all(rows, 0, rows.size()), expected);
  for (const auto& [from, to] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
           {149'990, 150'020}, {150'000, 153'002}, {1, 1}, {expected.size() - 3, expected.size() + 10}}) {
    EXPECT_EQ(read_all(rows, from, to), expected.substr(from, to - from)) << from << ".." << to;
  }

  // One after the other in the file, one piece of the stream.
  RowPieces joined([&] { return platform::FileDescriptor(open(dir.path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)); });
  const std::uint64_t first = *joined.write("row 1\n");
  const std::uint64_t second = *joined.write("row 2\n");
  joined.add(first, 6);
  joined.add(second, 6);
  EXPECT_EQ(read_all(joined, 3, 9), " 1\nrow");
  EXPECT_FALSE(joined.failed());
  joined.release();
  EXPECT_EQ(joined.size(), 0u);
}

TEST(RowPieces, WithoutAScratchFileItFails) {
  RowPieces rows([] { return platform::FileDescriptor(); });
  EXPECT_FALSE(rows.write("ab"));
  EXPECT_FALSE(rows.write("cd"));
  EXPECT_TRUE(rows.failed());
  EXPECT_TRUE(rows.read(0, 0, [](std::string_view) {}));
}

}  // namespace
}  // namespace web
