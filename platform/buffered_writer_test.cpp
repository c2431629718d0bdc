#include "platform/buffered_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/file_descriptor.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

class BufferedWriterTest : public ::testing::Test {
 protected:
  BufferedWriterTest() : file_(open((dir_ / "OUT").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600)) {}
  std::string written() const { return test_files::read_file(dir_ / "OUT"); }

  test_files::TempDir dir_;
  FileDescriptor file_;
};

// Bytes as given, line feeds as CR LF where asked, room reserved in the buffer and
// beyond it, runs longer than the buffer: all in order, once flushed.
TEST_F(BufferedWriterTest, WritesEverythingInOrder) {
  BufferedWriter out(file_.get(), 16);
  out.write("bytes\n");
  out.write_crlf("one\ntwo\n");
  char* room = out.reserve(4);
  std::memcpy(room, "ROOM", 4);
  out.advance(3);
  const std::string long_run(40, 'L');
  out.write(long_run);
  room = out.reserve(100);  // more than the buffer holds
  std::memset(room, 'R', 100);
  out.advance(100);
  out.write_crlf("end\n");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(written(), "bytes\none\r\ntwo\r\nROO" + long_run + std::string(100, 'R') + "end\r\n");
}

// The disk writes are started once per chunk handed to the kernel, and the caller is
// told each time.
TEST_F(BufferedWriterTest, StartsTheDiskWritesOncePerChunk) {
  int started = 0;
  BufferedWriter out(file_.get(), 64 * 1024, [&started] { ++started; });
  const std::string block(64 * 1024, 'x');
  const std::uint64_t total = 2 * BufferedWriter::kWritebackChunk + block.size();
  for (std::uint64_t done = 0; done < total; done += block.size()) out.write(block);
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(started, 2);
  out.start_writeback();  // the rest, as a finished page asks
  EXPECT_EQ(started, 3);
  out.start_writeback();  // nothing new
  EXPECT_EQ(started, 3);
}

// A file that could not be opened, a write that fails and a failure found elsewhere
// all leave the writer failed, and nothing after them is written.
TEST_F(BufferedWriterTest, AFailureIsKeptAndWhatFollowsIsDropped) {
  BufferedWriter unopened(-1, 16);
  EXPECT_TRUE(unopened.failed());
  unopened.write("x");
  EXPECT_FALSE(unopened.flush());

  FileDescriptor read_only(open((dir_ / "OUT").c_str(), O_RDONLY | O_CLOEXEC));
  BufferedWriter refused(read_only.get(), 16);
  refused.write(std::string(20, 'x'));  // beyond the buffer: written at once, and refused
  EXPECT_TRUE(refused.failed());

  BufferedWriter stopped(file_.get(), 16);
  stopped.write("kept");
  ASSERT_TRUE(stopped.flush());
  stopped.fail();
  stopped.write("dropped");
  EXPECT_FALSE(stopped.flush());
  EXPECT_EQ(written(), "kept");
}

}  // namespace
}  // namespace platform
