#include "platform/staged_pages.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "testing/temp_dir.h"

namespace platform {
namespace {

using test_files::entries_of;
using test_files::read_file;
using test_files::TempDir;

bool area_page(std::string_view name) { return name.starts_with("area-") && name.ends_with(".html"); }

/// The names in `directory` that begin like a staging directory's.
std::set<std::string> staging_entries(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const std::string& name : entries_of(directory)) {
    if (name.starts_with(".web-pages.")) names.insert(name);
  }
  return names;
}

/// A site of three pages: index.html, area-1.html, area-2.html.
struct Site {
  Site() {
    dir.make_dir("www");
    dir.make_file("www/index.html", "old index");
    dir.make_file("www/area-1.html", "old area 1");
    dir.make_file("www/area-2.html", "old area 2");
    dir.make_file("www/logo.png", "the operator's own file");
  }
  std::string www() const { return dir / "www"; }
  TempDir dir;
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
  EXPECT_EQ(read_file(site.dir / "www/index.html"), "old index");
  EXPECT_EQ(pages->commit(area_page), StageError::none);

  EXPECT_EQ(entries_of(site.dir / "www"),
            (std::set<std::string>{"area-2.html", "area-3.html", "index.html", "logo.png"}));
  EXPECT_EQ(read_file(site.dir / "www/index.html"), "new index");
  EXPECT_EQ(read_file(site.dir / "www/area-2.html"), "new area 2");
  EXPECT_EQ(read_file(site.dir / "www/area-3.html"), std::string(300'000, 'x'));
  EXPECT_EQ(read_file(site.dir / "www/logo.png"), "the operator's own file");
}

// A page whose bytes would not change is left in place as it is (its inode and its
// times); one that differs anywhere, is longer or shorter, replaces it.
TEST(StagedPages, APageThatWouldNotChangeIsLeftInPlace) {
  const std::string old_text = std::string(300'000, 'a') + "end";
  const struct {
    const char* what;
    std::string text;
    bool kept;
  } cases[] = {
      {"the same bytes", old_text, true},
      {"the first byte differs", "b" + old_text.substr(1), false},
      {"the last byte differs", old_text.substr(0, old_text.size() - 1) + "D", false},
      {"a byte in the second piece differs", old_text.substr(0, 200'000) + "b" + old_text.substr(200'001), false},
      {"longer", old_text + "!", false},
      {"shorter", old_text.substr(0, old_text.size() - 1), false},
      {"empty", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Site site;
    site.dir.make_file("www/area-1.html", old_text);
    struct stat before {};
    ASSERT_EQ(stat((site.dir / "www/area-1.html").c_str(), &before), 0);
    StageError error = StageError::none;
    std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
    ASSERT_TRUE(pages);
    // In pieces of every size: small ones gathered, big ones whole.
    StagedPage page = pages->start("area-1.html");
    std::size_t at = 0;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{10}, std::size_t{140'000}, std::size_t{7}}) {
      page.write(std::string_view(c.text).substr(std::min(at, c.text.size()), piece));
      at += piece;
    }
    if (at < c.text.size()) page.write(std::string_view(c.text).substr(at));
    pages->finish(page);
    write_page(*pages, "index.html", "old index");  // the same as in place, too
    ASSERT_EQ(pages->commit(area_page), StageError::none);
    EXPECT_EQ(read_file(site.dir / "www/area-1.html"), c.text);
    struct stat after {};
    ASSERT_EQ(stat((site.dir / "www/area-1.html").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, c.kept);
    if (c.kept) {
      EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
      EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
    // A page that stays is one of the set's: not stale. The others are.
    EXPECT_EQ(entries_of(site.dir / "www"), (std::set<std::string>{"area-1.html", "index.html", "logo.png"}));
  }
}

TEST(StagedPages, AScratchFileHasNoNameAndLeavesNothingBehind) {
  Site site;
  const std::set<std::string> before = entries_of(site.dir / "www");
  {
    StageError error = StageError::none;
    std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
    ASSERT_TRUE(pages);
    FileDescriptor scratch = pages->scratch_file();
    ASSERT_TRUE(scratch);
    ASSERT_EQ(pwrite(scratch.get(), "rows", 4, 0), 4);
    char back[4] = {};
    ASSERT_EQ(pread(scratch.get(), back, 4, 0), 4);
    EXPECT_EQ(std::string(back, 4), "rows");
    struct stat info {};
    ASSERT_EQ(fstat(scratch.get(), &info), 0);
    EXPECT_EQ(info.st_nlink, 0u);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    write_page(*pages, "index.html", "new index");
    EXPECT_EQ(pages->commit([](std::string_view) { return false; }), StageError::none);
  }
  EXPECT_EQ(entries_of(site.dir / "www"), before);
  EXPECT_EQ(read_file(site.dir / "www/index.html"), "new index");
}

TEST(StagedPages, AnUncommittedSetChangesNothing) {
  Site site;
  const std::set<std::string> before = entries_of(site.dir / "www");
  {
    StageError error = StageError::none;
    std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
    ASSERT_TRUE(pages);
    write_page(*pages, "index.html", "new index");
  }
  EXPECT_EQ(entries_of(site.dir / "www"), before);
  EXPECT_EQ(read_file(site.dir / "www/index.html"), "old index");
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
    std::filesystem::remove(site.dir / (std::string("www/") + c.taken));
    if (c.directory) {
      site.dir.make_dir(std::string("www/") + c.taken);
    } else {
      std::filesystem::create_symlink("area-1.html", site.dir / (std::string("www/") + c.taken));
    }
    const std::set<std::string> before = entries_of(site.dir / "www");
    StageError error = StageError::none;
    std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
    ASSERT_TRUE(pages) << c.what;
    write_page(*pages, "area-2.html", "new area 2");
    write_page(*pages, c.taken, "new page");
    EXPECT_EQ(pages->commit(area_page), StageError::not_a_regular_file) << c.what;
    pages.reset();
    EXPECT_EQ(entries_of(site.dir / "www"), before) << c.what;
    EXPECT_EQ(read_file(site.dir / "www/area-2.html"), "old area 2") << c.what;
    EXPECT_EQ(read_file(site.dir / "www/area-1.html"), "old area 1") << c.what;
  }

  // A stale name that is not a regular file stays.
  Site site;
  std::filesystem::remove(site.dir / "www/area-1.html");
  std::filesystem::create_symlink("logo.png", site.dir / "www/area-1.html");
  site.dir.make_dir("www/area-9.html");
  StageError error = StageError::none;
  std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
  ASSERT_TRUE(pages);
  write_page(*pages, "index.html", "new index");
  EXPECT_EQ(pages->commit(area_page), StageError::none);
  EXPECT_EQ(entries_of(site.dir / "www"),
            (std::set<std::string>{"area-1.html", "area-9.html", "index.html", "logo.png"}));
}

// Whoever may write the web directory may rename the staging directory away and put a
// link to another directory in its place, before the first page or just before the
// commit. The pages still go from the directory that was made to the web directory,
// and the other directory, its files and a file that a link there points at stay as
// they were.
TEST(StagedPages, ALinkInPlaceOfTheStagingDirectoryLeadsNowhere) {
  enum class When { before_the_pages, before_the_commit };
  struct Case {
    const char* what;
    When when;
    const char* link_to;  // the directory that the link in the staging directory's place points at
  };
  const Case cases[] = {
      {"another site's directory, before the pages", When::before_the_pages, "victim"},
      {"another site's directory, before the commit", When::before_the_commit, "victim"},
      {"a directory of links to a private file", When::before_the_pages, "planted"},
  };
  for (const Case& c : cases) {
    Site site;
    site.dir.make_dir("victim");
    site.dir.make_file("victim/shadow", "the victim's own file");
    site.dir.make_file("victim/index.html", "the victim's own page");
    site.dir.make_file("private.conf", "PRIVATE");
    site.dir.make_dir("planted");
    std::filesystem::create_symlink("../private.conf", site.dir / "planted/index.html");
    std::filesystem::create_symlink("../private.conf", site.dir / "planted/area-2.html");
    const std::set<std::string> planted_before = entries_of(site.dir / "planted");

    StageError error = StageError::none;
    std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
    ASSERT_TRUE(pages) << c.what;
    const std::set<std::string> staging = staging_entries(site.dir / "www");
    ASSERT_EQ(staging.size(), 1u) << c.what;
    const std::filesystem::path staged = site.dir / ("www/" + *staging.begin());
    const auto swap = [&] {
      std::filesystem::rename(staged, site.dir / "www/moved");
      std::filesystem::create_symlink(site.dir / c.link_to, staged);
    };
    if (c.when == When::before_the_pages) swap();
    write_page(*pages, "index.html", "new index");
    write_page(*pages, "area-2.html", "new area 2");
    if (c.when == When::before_the_commit) swap();
    EXPECT_EQ(pages->commit(area_page), StageError::none) << c.what;
    pages.reset();

    EXPECT_EQ(read_file(site.dir / "www/index.html"), "new index") << c.what;
    EXPECT_EQ(read_file(site.dir / "www/area-2.html"), "new area 2") << c.what;
    EXPECT_EQ(entries_of(site.dir / "victim"), (std::set<std::string>{"index.html", "shadow"})) << c.what;
    EXPECT_EQ(read_file(site.dir / "victim/shadow"), "the victim's own file") << c.what;
    EXPECT_EQ(read_file(site.dir / "victim/index.html"), "the victim's own page") << c.what;
    EXPECT_EQ(entries_of(site.dir / "planted"), planted_before) << c.what;
    EXPECT_EQ(read_file(site.dir / "private.conf"), "PRIVATE") << c.what;
    // The link stays where it was put, and the directory that was made is emptied.
    EXPECT_TRUE(std::filesystem::is_symlink(staged)) << c.what;
    EXPECT_TRUE(std::filesystem::is_empty(site.dir / "www/moved")) << c.what;
  }
}

// What a killed run leaves behind is removed by the next run of the same user, through
// descriptors: a link inside it is removed, not followed. Any other entry of that
// name stays: a directory of another user, one that a run still holds (locked), one
// without the mark of a staging directory (a directory of the operator's that another
// user gave that name), a link to a directory, a plain file.
TEST(StagedPages, LeftoversOfKilledRunsAreRemovedWhenTheyAreTheRunsOwn) {
  Site site;
  site.dir.make_file("keep.txt", "KEEP");
  const std::filesystem::path www = site.dir / "www";
  site.dir.make_dir("www/.web-pages.KILLED");
  site.dir.make_file("www/.web-pages.KILLED/.staging");
  site.dir.make_file("www/.web-pages.KILLED/area-1.html", std::string(100'000, 'x'));
  std::filesystem::create_symlink(site.dir / "keep.txt", www / ".web-pages.KILLED/index.html");
  site.dir.make_dir("www/.web-pages.IN_USE");
  site.dir.make_file("www/.web-pages.IN_USE/.staging");
  site.dir.make_file("www/.web-pages.IN_USE/new.html", "a run is staging");
  site.dir.make_dir("www/.web-pages.IMAGES");
  site.dir.make_file("www/.web-pages.IMAGES/logo.png", "the operator's own picture");
  std::filesystem::create_symlink(site.dir.path(), www / ".web-pages.LINKED");
  site.dir.make_file("www/.web-pages.FILE", "a file");
  std::set<std::string> staying = {".web-pages.FILE", ".web-pages.IMAGES", ".web-pages.IN_USE", ".web-pages.LINKED"};
  if (geteuid() == 0) {
    site.dir.make_dir("www/.web-pages.OTHERS");
    site.dir.make_file("www/.web-pages.OTHERS/.staging");
    site.dir.make_file("www/.web-pages.OTHERS/index.html", "another user's");
    for (const char* entry : {".web-pages.OTHERS", ".web-pages.OTHERS/.staging"}) {
      ASSERT_EQ(chown((www / entry).c_str(), 65534, 65534), 0) << entry;
    }
    staying.insert(".web-pages.OTHERS");
  }
  const int in_use = open((www / ".web-pages.IN_USE").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(in_use, 0);
  ASSERT_EQ(flock(in_use, LOCK_EX), 0);

  StageError error = StageError::none;
  std::optional<StagedPages> pages = StagedPages::create(site.www(), error);
  ASSERT_TRUE(pages);
  write_page(*pages, "index.html", "new index");
  EXPECT_EQ(pages->commit(area_page), StageError::none);
  pages.reset();
  close(in_use);

  EXPECT_EQ(staging_entries(www), staying);
  EXPECT_EQ(read_file(site.dir / "keep.txt"), "KEEP");
  EXPECT_EQ(read_file(www / ".web-pages.IN_USE/new.html"), "a run is staging");
  EXPECT_EQ(read_file(www / ".web-pages.IMAGES/logo.png"), "the operator's own picture");
  EXPECT_EQ(read_file(www / "index.html"), "new index");
}

// A set that is staging holds its directory: a second set begun meanwhile in the same
// directory does not take it for a leftover.
TEST(StagedPages, ASetBegunMeanwhileLeavesTheFirstOneAlone) {
  Site site;
  StageError error = StageError::none;
  std::optional<StagedPages> first = StagedPages::create(site.www(), error);
  ASSERT_TRUE(first);
  write_page(*first, "index.html", "first index");
  std::optional<StagedPages> second = StagedPages::create(site.www(), error);
  ASSERT_TRUE(second);
  EXPECT_EQ(staging_entries(site.dir / "www").size(), 2u);
  write_page(*second, "area-1.html", "second area 1");
  EXPECT_EQ(first->commit(area_page), StageError::none);
  EXPECT_EQ(second->commit([](std::string_view) { return false; }), StageError::none);
  EXPECT_EQ(read_file(site.dir / "www/index.html"), "first index");
  EXPECT_EQ(read_file(site.dir / "www/area-1.html"), "second area 1");
  EXPECT_TRUE(staging_entries(site.dir / "www").empty());
}

// A web directory reached through another user's link is not opened.
TEST(StagedPages, ADirectoryBehindAnotherUsersLinkIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can be made only as root";
  Site site;
  std::filesystem::create_symlink("www", site.dir / "linked");
  ASSERT_EQ(lchown((site.dir / "linked").c_str(), 65534, 65534), 0);
  const std::set<std::string> before = entries_of(site.dir / "www");
  StageError error = StageError::none;
  EXPECT_FALSE(StagedPages::create(site.dir / "linked", error));
  EXPECT_EQ(error, StageError::refused_link);
  EXPECT_EQ(entries_of(site.dir / "www"), before);
  // Root's own link leads there.
  ASSERT_EQ(lchown((site.dir / "linked").c_str(), 0, 0), 0);
  EXPECT_TRUE(StagedPages::create(site.dir / "linked", error));
}

TEST(StagedPages, ADirectoryThatIsMissingOrNoDirectory) {
  TempDir dir;
  dir.make_file("plain", "a file");
  for (const std::string& path : {dir / "missing", dir / "plain", std::string()}) {
    StageError error = StageError::none;
    EXPECT_FALSE(StagedPages::create(path, error)) << path;
    EXPECT_EQ(error, StageError::missing_directory) << path;
  }
}

}  // namespace
}  // namespace platform
