// The listing of a directory: every entry with its size, time and kind, also in a
// directory large enough for its entries to be looked up by several threads.
#include <gtest/gtest.h>

#include <filesystem>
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

}  // namespace
