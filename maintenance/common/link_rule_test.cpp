// The link rule: symbolic links of the run's own user and of root are followed, those
// of anyone else are refused wherever they stand on the path, and the last component
// is opened without waiting. Links of another user can be made only by root (lchown),
// so those cases need root.
#include "maintenance/common/link_rule.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr uid_t kOther = 65534;

class LinkRuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/link-rule-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ + "/real/sub");
    std::ofstream(dir_ + "/real/sub/file") << "the file";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// A link at `name` (in the test's directory) to `target`, owned by `owner`.
  void link(const std::string& name, const std::string& target, uid_t owner) {
    const std::string path = dir_ + "/" + name;
    std::filesystem::create_symlink(target, path);
    ASSERT_EQ(lchown(path.c_str(), owner, static_cast<gid_t>(-1)), 0) << path;
  }

  /// What opening `path` (relative to the test's directory) reads: its first line, or
  /// "refused LINK (uid N)", or the error's text.
  std::string opened(const std::string& path) const {
    const int directory = open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const OpenedPath file = open_following_allowed_links(directory, path, O_RDONLY | O_NONBLOCK);
    close(directory);
    if (!file.refused_link.empty()) {
      return "refused " + file.refused_link + " (uid " + std::to_string(file.link_owner) + ")";
    }
    if (!file.ok()) return file.reason(path);
    char text[64] = {};
    const ssize_t got = read(file.fd.get(), text, sizeof text - 1);
    return got >= 0 ? std::string(text, static_cast<std::size_t>(got)) : "unreadable";
  }

  std::string dir_;
};

TEST_F(LinkRuleTest, PathsWithoutLinksAndLinksOfThisUser) {
  link("own", "real/sub/file", geteuid());
  link("own-dir", "real/sub", geteuid());
  link("own-up", "../" + std::filesystem::path(dir_).filename().string() + "/real/sub/file", geteuid());
  link("loop-a", "loop-b", geteuid());
  link("loop-b", "loop-a", geteuid());
  struct Case {
    const char* path;
    std::string reads;
  };
  const Case cases[] = {
      {"real/sub/file", "the file"},
      {"./real//sub/./file", "the file"},
      {"real/sub/../sub/file", "the file"},
      {"own", "the file"},
      {"own-dir/file", "the file"},
      {"own-up", "the file"},
      {"missing", std::strerror(ENOENT)},
      {"real/sub/file/more", std::strerror(ENOTDIR)},
      {"loop-a", std::strerror(ELOOP)},
  };
  for (const Case& c : cases) EXPECT_EQ(opened(c.path), c.reads) << c.path;
  EXPECT_EQ(opened(dir_ + "/own"), "the file") << "an absolute path";
}

TEST_F(LinkRuleTest, LinksOfAnotherUserAreRefusedWhereverTheyStand) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  link("others", "real/sub/file", kOther);
  link("others-dir", "real/sub", kOther);
  link("roots", "others", 0);
  link("roots-dir", "real", 0);
  std::filesystem::create_symlink("sub", dir_ + "/real/others-inner");
  ASSERT_EQ(lchown((dir_ + "/real/others-inner").c_str(), kOther, static_cast<gid_t>(-1)), 0);
  struct Case {
    const char* path;
    std::string reads;
  };
  const Case cases[] = {
      {"others", "refused others (uid 65534)"},
      {"others-dir/file", "refused others-dir (uid 65534)"},
      {"roots", "refused others (uid 65534)"},  // root's link leads to another user's
      {"roots-dir/sub/file", "the file"},
      {"roots-dir/others-inner/file", "refused real/others-inner (uid 65534)"},  // where it stands
  };
  for (const Case& c : cases) EXPECT_EQ(opened(c.path), c.reads) << c.path;
  const int directory = open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const OpenedPath through = open_following_allowed_links(directory, "roots", O_RDONLY);
  close(directory);
  EXPECT_EQ(through.reason("roots"), "others: symbolic link of another user (uid 65534), not followed");
  // A directory asked for as the last component: its link is judged the same way.
  for (const auto& [path, refused] : {std::pair<const char*, bool>{"others-dir", true}, {"roots-dir", false}}) {
    const int at = open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const OpenedPath opened = open_following_allowed_links(at, path, O_RDONLY | O_DIRECTORY);
    close(at);
    EXPECT_EQ(opened.ok(), !refused) << path;
    EXPECT_EQ(opened.refused_link.empty(), !refused) << path;
  }
}

TEST_F(LinkRuleTest, AFifoIsOpenedWithoutWaiting) {
  // Nobody writes to it: a blocking open would wait for ever.
  ASSERT_EQ(mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  const int directory = open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  const OpenedPath fifo = open_following_allowed_links(directory, "fifo", O_RDONLY | O_NONBLOCK);
  close(directory);
  ASSERT_TRUE(fifo.ok()) << fifo.reason("fifo");
  struct stat status {};
  ASSERT_EQ(fstat(fifo.fd.get(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

}  // namespace
