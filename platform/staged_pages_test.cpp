#include "platform/staged_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/test_directory.h"

namespace platform {
namespace {

using testing::entries_of;
using testing::read_file;
using testing::TestDirectory;

bool area_page(std::string_view name) { return name.starts_with("area-") && name.ends_with(".html"); }

/// A site of three pages: index.html, area-1.html, area-2.html.
struct Site {
  Site() {
    dir.make_dir("www");
    dir.make_file("www/index.html", "old index");
    dir.make_file("www/area-1.html", "old area 1");
    dir.make_file("www/area-2.html", "old area 2");
    dir.make_file("www/logo.png", "the operator's own file");
  }
  std::string www() const { return dir.str("www"); }
  TestDirectory dir;
};

void write_page(StagedPages& pages, const std::string& name, const std::string& text) {
  StagedPage page = pages.start(name);
  page.write(text);
  pages.finish(page);
}

TEST(StagedPages, CommitPutsThePagesInPlaceAndRemovesStaleOnes) {
  Site site;
  StageError error = StageError::missing_directory;
  std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
  ASSERT_TRUE(pages);
  EXPECT_EQ(error, StageError::none);
  write_page(*pages, "area-2.html", "new area 2");
  write_page(*pages, "area-3.html", std::string(300'000, 'x'));  // beyond the buffer
  write_page(*pages, "index.html", "new index");
  {
    StagedPage unfinished = pages->start("area-4.html");
    unfinished.write("never finished");
  }
  // Until the commit the old site stands.
  EXPECT_EQ(read_file(site.dir.path() / "www/index.html"), "old index");
  EXPECT_EQ(pages->commit(area_page), StageError::none);

  EXPECT_EQ(entries_of(site.dir.path() / "www"),
            (std::set<std::string>{"area-2.html", "area-3.html", "index.html", "logo.png"}));
  EXPECT_EQ(read_file(site.dir.path() / "www/index.html"), "new index");
  EXPECT_EQ(read_file(site.dir.path() / "www/area-2.html"), "new area 2");
  EXPECT_EQ(read_file(site.dir.path() / "www/area-3.html"), std::string(300'000, 'x'));
  EXPECT_EQ(read_file(site.dir.path() / "www/logo.png"), "the operator's own file");
}

TEST(StagedPages, AnUncommittedSetChangesNothing) {
  Site site;
  const std::set<std::string> before = entries_of(site.dir.path() / "www");
  {
    StageError error = StageError::none;
    std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
    ASSERT_TRUE(pages);
    write_page(*pages, "index.html", "new index");
  }
  EXPECT_EQ(entries_of(site.dir.path() / "www"), before);
  EXPECT_EQ(read_file(site.dir.path() / "www/index.html"), "old index");
}

TEST(StagedPages, OnlyRegularFilesAreReplacedOrRemoved) {
  struct Case {
    const char* what;
    const char* taken;  // the page name that is not a regular file
    bool directory;     // a directory, else a symbolic link
  };
  const Case cases[] = {
      {"a directory named like a page", "index.html", true},
      {"a link named like a page", "index.html", false},
  };
  for (const Case& c : cases) {
    Site site;
    std::filesystem::remove(site.dir.path() / "www" / c.taken);
    if (c.directory) {
      site.dir.make_dir(std::string("www/") + c.taken);
    } else {
      std::filesystem::create_symlink("area-1.html", site.dir.path() / "www" / c.taken);
    }
    const std::set<std::string> before = entries_of(site.dir.path() / "www");
    StageError error = StageError::none;
    std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
    ASSERT_TRUE(pages) << c.what;
    write_page(*pages, "area-2.html", "new area 2");
    write_page(*pages, c.taken, "new page");
    EXPECT_EQ(pages->commit(area_page), StageError::not_a_regular_file) << c.what;
    pages.reset();
    EXPECT_EQ(entries_of(site.dir.path() / "www"), before) << c.what;
    EXPECT_EQ(read_file(site.dir.path() / "www/area-2.html"), "old area 2") << c.what;
    EXPECT_EQ(read_file(site.dir.path() / "www/area-1.html"), "old area 1") << c.what;
  }

  // A stale name that is not a regular file stays.
  Site site;
  std::filesystem::remove(site.dir.path() / "www/area-1.html");
  std::filesystem::create_symlink("logo.png", site.dir.path() / "www/area-1.html");
  site.dir.make_dir("www/area-9.html");
  StageError error = StageError::none;
  std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
  ASSERT_TRUE(pages);
  write_page(*pages, "index.html", "new index");
  EXPECT_EQ(pages->commit(area_page), StageError::none);
  EXPECT_EQ(entries_of(site.dir.path() / "www"),
            (std::set<std::string>{"area-1.html", "area-9.html", "index.html", "logo.png"}));
}

TEST(StagedPages, ADirectoryThatIsMissingOrNoDirectory) {
  TestDirectory dir;
  dir.make_file("plain", "a file");
  for (const std::string& path : {dir.str("missing"), dir.str("plain"), std::string()}) {
    StageError error = StageError::none;
    EXPECT_FALSE(StagedPages::create(path, error)) << path;
    EXPECT_EQ(error, StageError::missing_directory) << path;
  }
}

}  // namespace
}  // namespace platform
