// The listing of a directory: every entry with its size, time and kind, also in a
// directory large enough for its entries to be looked up by several threads; links by
// the link rule; and its files read through it, never waited on.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <map>
#include <string>

#include "maintenance/import/directory_listing.h"
#include "maintenance/testing/test_support.h"

namespace {

// 2001-02-03 04:05:06 UTC.
constexpr std::int64_t kSomeTime = 981173106;

std::string file_name(int i) { return "f" + std::to_string(i) + (i % 3 == 0 ? ".ZIP" : ".txt"); }

TEST(DirectoryListing, GivesEveryEntryOfALargeDirectory) {
  const TempDir dir;
  // Enough entries for three threads, shared unevenly.
  constexpr int kFiles = 3 * 8192 + 7;
  for (int i = 0; i < kFiles; ++i) {
    write_bytes(dir / file_name(i), std::string(static_cast<std::size_t>(i % 61), 'x'));
    set_modified(dir / file_name(i), kSomeTime + i);
  }
  std::filesystem::create_directory(dir / "subdirectory");
  std::filesystem::create_symlink(file_name(60), dir / "link");
  std::filesystem::create_symlink("missing", dir / "dangling");

  const Result<DirectoryListing> listing = list_directory(dir.path());
  ASSERT_TRUE(listing.ok()) << listing.error();
  EXPECT_EQ(listing.value().path, dir.path());
  std::map<std::string, DirectoryEntry> by_name;
  for (const DirectoryEntry& entry : listing.value().entries) by_name.emplace(entry.name, entry);
  ASSERT_EQ(by_name.size(), listing.value().entries.size());
  ASSERT_EQ(by_name.size(), static_cast<std::size_t>(kFiles) + 3);
  for (int i = 0; i < kFiles; ++i) {
    const DirectoryEntry& entry = by_name.at(file_name(i));
    ASSERT_TRUE(entry.regular) << entry.name;
    ASSERT_EQ(entry.size, i % 61) << entry.name;
    ASSERT_EQ(entry.modified, kSomeTime + i) << entry.name;
  }
  EXPECT_FALSE(by_name.at("subdirectory").regular);
  EXPECT_FALSE(by_name.at("dangling").regular);
  // A link to a regular file counts as one, with the file's size and time.
  const DirectoryEntry& link = by_name.at("link");
  EXPECT_TRUE(link.regular);
  EXPECT_EQ(link.size, 60);
  EXPECT_EQ(link.modified, kSomeTime + 60);
}

TEST(DirectoryListing, LinksOfAnotherUserCountAsNothingAndAreNamed) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  const TempDir dir;
  const std::string area = dir / "area";
  std::filesystem::create_directories(area);
  write_bytes(dir / "secret", "not for the area");
  write_bytes(area + "/A.TXT", "a");
  std::filesystem::create_symlink(dir / "secret", area + "/THEIRS.TXT");
  std::filesystem::create_symlink("A.TXT", area + "/MINE.TXT");
  ASSERT_EQ(lchown((area + "/THEIRS.TXT").c_str(), 65534, static_cast<gid_t>(-1)), 0);

  const Result<DirectoryListing> listing = list_directory(area);
  ASSERT_TRUE(listing.ok()) << listing.error();
  std::map<std::string, DirectoryEntry> by_name;
  for (const DirectoryEntry& entry : listing.value().entries) by_name.emplace(entry.name, entry);
  EXPECT_TRUE(by_name.at("MINE.TXT").regular);
  EXPECT_FALSE(by_name.at("THEIRS.TXT").regular);
  EXPECT_EQ(by_name.at("THEIRS.TXT").size, 0);
  ASSERT_EQ(listing.value().refused.size(), 1u);
  const RefusedLink& refused = listing.value().refused[0];
  EXPECT_EQ(listing.value().entries[refused.entry].name, "THEIRS.TXT");
  EXPECT_EQ(refused.reason, "symbolic link of another user (uid 65534), not followed");
  const Result<std::string> read = read_whole_file(listing.value(), "THEIRS.TXT");
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error(), area + "/THEIRS.TXT: cannot be read: symbolic link of another user (uid 65534), not followed");

  // The directory itself reached through another user's link.
  std::filesystem::create_symlink(area, dir / "upload");
  ASSERT_EQ(lchown((dir / "upload").c_str(), 65534, static_cast<gid_t>(-1)), 0);
  const Result<DirectoryListing> through = list_directory(dir / "upload");
  ASSERT_FALSE(through.ok());
  EXPECT_EQ(through.error(), dir / "upload" + ": symbolic link of another user (uid 65534), not followed");
}

TEST(DirectoryListing, AFileThatTurnsIntoAFifoIsNotReadNorWaitedOn) {
  const TempDir dir;
  write_bytes(dir / "FILES.BBS", "A.TXT from the file\r\n");
  write_bytes(dir / "A.TXT", "a");
  const Result<DirectoryListing> listing = list_directory(dir.path());
  ASSERT_TRUE(listing.ok()) << listing.error();
  // Listed as a file, a FIFO by the time it is read; another process writes to it
  // once someone opens it.
  std::filesystem::remove(dir / "FILES.BBS");
  ASSERT_EQ(mkfifo((dir / "FILES.BBS").c_str(), 0600), 0);
  // The reading may close the FIFO before the writer writes: the write then fails
  // with EPIPE, and its SIGPIPE must not end the test.
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  std::thread writer([&dir] {
    const int fd = open((dir / "FILES.BBS").c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    const std::string text = "A.TXT from the fifo\r\n";
    (void)!write(fd, text.data(), text.size());
    close(fd);
  });
  const Result<std::string> read = read_whole_file(listing.value(), "FILES.BBS");
  // The writer waits for a reader; this one lets it go, whatever happened before.
  const int release = open((dir / "FILES.BBS").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer.join();
  close(release);
  sigaction(SIGPIPE, &before, nullptr);
  ASSERT_FALSE(read.ok()) << read.value();
  EXPECT_EQ(read.error(), dir / "FILES.BBS" + ": not a regular file");
}

}  // namespace
