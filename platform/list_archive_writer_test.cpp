#include "platform/list_archive_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "testing/noise.h"
#include "testing/temp_dir.h"
#include "testing/zip_members.h"

namespace platform {
namespace {

using test_files::entries_of;
using test_files::read_file;

using test_files::noise;
using test_files::zip_members;

std::uint32_t get16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}
std::uint32_t get32(const std::string& bytes, std::size_t at) { return get16(bytes, at) | get16(bytes, at + 2) << 16; }

std::uint32_t crc_of(const std::string& bytes) {
  return static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string list_text(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) text += "File-Name   : FILE" + std::to_string(i) + ".ZIP \xC4\xC4\r\n";
  text.resize(size);
  return text;
}

const LocalTime kBegun{2026, 12, 22, 23, 26, 41, 2, "EST"};
const std::int64_t kBegunInUtc = 1797982000;  // the same fields read as UTC (the tests run in UTC), less the odd second

class ListArchiveWriterTest : public ::testing::Test {
 protected:
  std::string zip_path() const { return dir_ / "ALL.ZIP"; }
  /// The archive of `list` made in writes of `write_size` bytes, or none.
  std::optional<ListArchiveWriter> archive_of(const std::string& list, std::size_t write_size, int threads) {
    auto writer = ListArchiveWriter::create(zip_path(), "ALLFILES.TXT", {}, threads);
    if (!writer) return std::nullopt;
    for (std::size_t at = 0; at < list.size(); at += write_size) {
      EXPECT_TRUE(writer->add(std::string_view(list).substr(at, write_size)));
    }
    return writer;
  }
  void make_old_archive() const { dir_.make_file("ALL.ZIP", "OLD ARCHIVE"); }
  void expect_old_archive_alone() const {
    EXPECT_EQ(read_file(zip_path()), "OLD ARCHIVE");
    EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"ALL.ZIP"});
  }

  test_files::TempDir dir_;
};

// The archive holds the list under its name and FILE_ID.DIZ, in that order, each with
// its bytes and the time the list was begun; the list member's local header carries
// its CRC and sizes, as the directory does, so that no data descriptor is needed.
TEST_F(ListArchiveWriterTest, HoldsTheListAndItsDescription) {
  struct Case {
    std::string name;
    std::string list;
    std::size_t write_size;
    int threads;
  };
  const std::string big = list_text(3 * 1024 * 1024 + 17);
  const std::vector<Case> cases = {
      {"a short list", "File-Name   : A.ZIP\r\n", 7, 0},
      {"an empty list", "", 1, 2},
      {"a list of many pieces, alone", big, 256 * 1024, 0},
      {"a list of many pieces, on threads", big, 100000, 6},
  };
  const std::string description = "ALLFILES.TXT - all-files list of the board\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto writer = archive_of(c.list, c.write_size, c.threads);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->finish(description, kBegun));
    ASSERT_TRUE(writer->put_in_place());
    EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"ALL.ZIP"});

    const auto members = zip_members(zip_path());
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 2u);
    EXPECT_EQ((*members)[0].name, "ALLFILES.TXT");
    EXPECT_TRUE((*members)[0].bytes == c.list);
    EXPECT_EQ((*members)[1].name, "FILE_ID.DIZ");
    EXPECT_EQ((*members)[1].bytes, description);
    for (const test_files::ZipMember& e : *members) EXPECT_EQ(e.mtime, kBegunInUtc) << e.name;

    const std::string zip = read_file(zip_path());
    ASSERT_EQ(get32(zip, 0), 0x04034b50u);
    EXPECT_EQ(get16(zip, 6) & 0x0008, 0u) << "a data descriptor";
    EXPECT_EQ(get16(zip, 8), 8u) << "deflated";
    EXPECT_EQ(get32(zip, 14), crc_of(c.list));
    EXPECT_EQ(get32(zip, 22), c.list.size());
    const std::size_t end = zip.size() - 22;
    ASSERT_EQ(get32(zip, end), 0x06054b50u);
    EXPECT_EQ(get16(zip, end + 10), 2u);
    const std::size_t central = get32(zip, end + 16);
    ASSERT_EQ(get32(zip, central), 0x02014b50u);
    EXPECT_EQ(get32(zip, central + 16), get32(zip, 14)) << "CRC";
    EXPECT_EQ(get32(zip, central + 20), get32(zip, 18)) << "compressed size";
    EXPECT_EQ(get32(zip, central + 24), get32(zip, 22)) << "size";
    EXPECT_EQ(get32(zip, 18) + 30 + 12, get32(zip, central + 46 + 12 + 42)) << "FILE_ID.DIZ follows the list";
  }
}

// The same list gives the same archive, whatever the threads.
TEST_F(ListArchiveWriterTest, TheSameBytesOnAnyThreads) {
  const std::string list = list_text(2 * 1024 * 1024 + 5);
  std::string first;
  for (const int threads : {0, 1, 5}) {
    auto writer = archive_of(list, 65536, threads);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->finish("D\r\n", kBegun));
    ASSERT_TRUE(writer->put_in_place());
    if (first.empty()) first = read_file(zip_path());
    EXPECT_TRUE(read_file(zip_path()) == first) << threads << " threads";
  }
}

// The old archive stays until the new one is put in place: while the list is being
// written, after finish(), and always when the new one is given up or fails.
TEST_F(ListArchiveWriterTest, TheOldArchiveStaysUntilTheNewOneIsInPlace) {
  make_old_archive();
  {
    auto writer = archive_of(list_text(1024 * 1024), 4096, 2);
    ASSERT_TRUE(writer);
    EXPECT_EQ(read_file(zip_path()), "OLD ARCHIVE");
  }  // given up while the list was being written
  expect_old_archive_alone();
  {
    auto writer = archive_of(list_text(1000), 100, 0);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->finish("D\r\n", kBegun));
    EXPECT_EQ(read_file(zip_path()), "OLD ARCHIVE");
  }  // finished, never put in place
  expect_old_archive_alone();

  // A size limit on the process makes the archive's writes fail, as a full disk does:
  // while the list is written, and only when the archive is finished.
  for (const std::size_t size : {std::size_t{4} * 1024 * 1024, std::size_t{20000}}) {
    const pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{8 * 1024, 8 * 1024};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
      auto writer = ListArchiveWriter::create(zip_path(), "ALLFILES.TXT", {}, 2);
      if (!writer) _exit(4);
      bool added = true;
      const std::string list = noise(size);
      for (std::size_t at = 0; at < size && added; at += 65536) added = writer->add(std::string_view(list).substr(at, 65536));
      if (writer->finish("D\r\n", kBegun) || writer->put_in_place() || !writer->failed()) _exit(5);
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << size;
    expect_old_archive_alone();
  }
}

// Where the archive cannot be made, as where a list cannot: no directory, a
// directory at its path, a file to keep.
TEST_F(ListArchiveWriterTest, RefusedWhereAListWouldBe) {
  dir_.make_dir("SUB.ZIP");
  dir_.make_file("KEEP.ZIP", "keep");
  EXPECT_FALSE(ListArchiveWriter::create(dir_ / "MISSING/ALL.ZIP", "A", {}, 0));
  EXPECT_FALSE(ListArchiveWriter::create(dir_ / "SUB.ZIP", "A", {}, 0));
  EXPECT_FALSE(ListArchiveWriter::create(dir_ / "KEEP.ZIP", "A", {dir_ / "KEEP.ZIP"}, 0));
  EXPECT_EQ(read_file(dir_ / "KEEP.ZIP"), "keep");
}

TEST(DosDateTime, LocalTimesAsMsDosKeepsThem) {
  struct Case {
    LocalTime time;
    std::uint32_t expected;
  };
  const std::vector<Case> cases = {
      {{2026, 12, 22, 23, 26, 41, 2, "EST"}, (46u << 9 | 12u << 5 | 22u) << 16 | (23u << 11 | 26u << 5 | 20u)},
      {{1980, 1, 1, 0, 0, 0, 2, "UTC"}, (1u << 5 | 1u) << 16},
      {{1979, 12, 31, 23, 59, 59, 1, "UTC"}, (1u << 5 | 1u) << 16},
      {{2107, 12, 31, 23, 59, 59, 1, "UTC"}, (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u)},
      {{2108, 1, 1, 0, 0, 0, 0, "UTC"}, (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u)},
  };
  for (const Case& c : cases) EXPECT_EQ(dos_date_time(c.time), c.expected) << c.time.year;
}

}  // namespace
}  // namespace platform
