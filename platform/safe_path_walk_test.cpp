#include "platform/safe_path_walk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/link_owner_rule.h"
#include "testing/temp_dir.h"

namespace platform {
namespace {

constexpr uid_t kBoardUser = 65534;  // the user a child runs as in the tests below
constexpr uid_t kThirdUser = 12345;  // someone else again

/// Runs `body` in a forked child; true when it ended with exit status 0.
bool in_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// A symbolic link at `path` to `target`, owned by `owner` (kept as made when that is
/// the process's own user).
void plant_link(const std::string& target, const std::string& path, uid_t owner) {
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
  if (owner != geteuid()) {
    ASSERT_EQ(lchown(path.c_str(), owner, owner), 0) << path;
  }
}

struct Expected {
  WalkFailure failure;
  const char* name;  // of the end, when the walk succeeds
  mode_t kind;       // of the entry there; 0: nothing there
  const char* in;    // the directory that holds it, relative to the test directory
};

/// The board: dir/file, dir/sub/; links of root, of the board user and of a third user.
class WalkBoard {
 public:
  WalkBoard() {
    dir.make_dir("dir/sub");
    dir.make_file("dir/file", "F");
    chmod(dir.path().c_str(), 0755);  // the board user of the child may search it
    plant_link("dir/file", dir / "roots_file_link", 0);
    plant_link("dir", dir / "roots_dir_link", 0);
    plant_link(dir / "dir/file", dir / "roots_absolute_link", 0);
    plant_link("dir/new", dir / "roots_dangling_link", 0);
    plant_link("boards_file_link", dir / "roots_link_to_boards", 0);
    plant_link("dir/file", dir / "boards_file_link", kBoardUser);
    plant_link("dir", dir / "boards_dir_link", kBoardUser);
    plant_link("dir/file", dir / "thirds_file_link", kThirdUser);
    plant_link("dir", dir / "thirds_dir_link", kThirdUser);
    plant_link("loop", dir / "loop", 0);
  }

  /// Walks `path` (relative to the test directory) and checks the end against `want`.
  void check(const std::string& path, const Expected& want) const {
    WalkFailure failure = WalkFailure::other;
    std::optional<PathEnd> end = walk_path(dir / path, failure);
    EXPECT_EQ(failure, want.failure) << path;
    if (want.failure != WalkFailure::none) {
      EXPECT_FALSE(end) << path;
      return;
    }
    ASSERT_TRUE(end) << path;
    EXPECT_EQ(end->name, want.name) << path;
    EXPECT_EQ(end->entry ? end->entry->st_mode & S_IFMT : 0, want.kind) << path;
    struct stat held {};
    struct stat expected {};
    ASSERT_EQ(fstat(end->directory.get(), &held), 0) << path;
    ASSERT_EQ(stat((dir / want.in).c_str(), &expected), 0) << path;
    EXPECT_EQ(held.st_ino, expected.st_ino) << path << ": not in " << want.in;
  }

  test_files::TempDir dir;
};

// A walk as root: root's links lead anywhere, any other user's link is refused, at
// whatever component it stands.
TEST(SafePathWalk, FollowsOnlyLinksOfTheRunsUserOrRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can be made only as root";
  WalkBoard board;
  const std::vector<std::pair<std::string, Expected>> cases = {
      {"dir/file", {WalkFailure::none, "file", S_IFREG, "dir"}},
      {"dir/new", {WalkFailure::none, "new", 0, "dir"}},
      {"dir/sub/../file", {WalkFailure::none, "file", S_IFREG, "dir"}},
      {"dir/", {WalkFailure::none, ".", S_IFDIR, "dir"}},
      {"dir//sub//", {WalkFailure::none, ".", S_IFDIR, "dir/sub"}},
      {"dir/sub/..", {WalkFailure::none, "..", S_IFDIR, "dir/sub"}},
      {"missing/new", {WalkFailure::missing, "", 0, ""}},
      {"dir/file/new", {WalkFailure::not_a_directory, "", 0, ""}},
      {"roots_file_link", {WalkFailure::none, "file", S_IFREG, "dir"}},
      {"roots_dir_link/file", {WalkFailure::none, "file", S_IFREG, "dir"}},
      {"roots_dir_link/sub/", {WalkFailure::none, ".", S_IFDIR, "dir/sub"}},
      {"roots_absolute_link", {WalkFailure::none, "file", S_IFREG, "dir"}},
      {"roots_dangling_link", {WalkFailure::none, "new", 0, "dir"}},
      {"loop", {WalkFailure::too_many_links, "", 0, ""}},
      // Another user's link, last, in the middle, or behind a link of root's.
      {"boards_file_link", {WalkFailure::refused_link, "", 0, ""}},
      {"boards_dir_link/file", {WalkFailure::refused_link, "", 0, ""}},
      {"boards_dir_link/", {WalkFailure::refused_link, "", 0, ""}},
      {"roots_link_to_boards", {WalkFailure::refused_link, "", 0, ""}},
      {"thirds_dir_link/new", {WalkFailure::refused_link, "", 0, ""}},
  };
  for (const auto& [path, want] : cases) board.check(path, want);

  WalkFailure failure = WalkFailure::none;
  EXPECT_FALSE(walk_path("", failure));
  EXPECT_EQ(failure, WalkFailure::missing);
}

// The same rule for a run as the board's user: its own links and root's are followed,
// a third user's are not.
TEST(SafePathWalk, TheRunsOwnUserIsTheEffectiveOne) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can be made only as root";
  WalkBoard board;
  const bool as_board_user = in_child([&] {
    if (setgid(kBoardUser) != 0 || setuid(kBoardUser) != 0) return 3;
    board.check("boards_file_link", {WalkFailure::none, "file", S_IFREG, "dir"});
    board.check("boards_dir_link/sub/", {WalkFailure::none, ".", S_IFDIR, "dir/sub"});
    board.check("roots_link_to_boards", {WalkFailure::none, "file", S_IFREG, "dir"});
    board.check("roots_dir_link/file", {WalkFailure::none, "file", S_IFREG, "dir"});
    board.check("thirds_file_link", {WalkFailure::refused_link, "", 0, ""});
    board.check("thirds_dir_link/new", {WalkFailure::refused_link, "", 0, ""});
    return ::testing::Test::HasFailure() ? 1 : 0;
  });
  EXPECT_TRUE(as_board_user);
}

TEST(LinkOwnerRule, RootAndTheEffectiveUser) {
  EXPECT_TRUE(link_owner_allowed(0));
  EXPECT_TRUE(link_owner_allowed(geteuid()));
  EXPECT_EQ(link_owner_allowed(kThirdUser), geteuid() == kThirdUser);
  struct stat not_a_link {};
  not_a_link.st_mode = S_IFREG | 0644;
  EXPECT_FALSE(link_may_be_followed(not_a_link));
}

// What is opened after the walk is what the walk looked at: a link put in its place
// meanwhile is not followed.
TEST(SafePathWalk, OpensWhatItWalkedTo) {
  test_files::TempDir dir;
  dir.make_dir("dir");
  dir.make_file("dir/file", "F");
  dir.make_file("elsewhere", "E");
  WalkFailure failure = WalkFailure::other;
  std::optional<PathEnd> end = walk_path(dir / "dir/file", failure);
  ASSERT_TRUE(end);
  {
    FileDescriptor file = open_walked(*end, O_RDONLY);
    ASSERT_TRUE(file);
    char byte = 0;
    EXPECT_EQ(read(file.get(), &byte, 1), 1);
    EXPECT_EQ(byte, 'F');
  }
  ASSERT_EQ(unlink((dir / "dir/file").c_str()), 0);
  ASSERT_EQ(symlink("../elsewhere", (dir / "dir/file").c_str()), 0);
  EXPECT_FALSE(open_walked(*end, O_RDONLY));

  // The directory that a path names, and what is none.
  EXPECT_TRUE(open_directory(dir / "dir", failure));
  EXPECT_FALSE(open_directory(dir / "elsewhere", failure));
  EXPECT_EQ(failure, WalkFailure::not_a_directory);
  EXPECT_FALSE(open_directory(dir / "gone", failure));
  EXPECT_EQ(failure, WalkFailure::missing);
}

// Opening in one step (open_path_at), as an import opens what it finds in a directory
// that another user may write: links of the run's own user and of root are followed,
// those of anyone else are refused wherever they stand on the path and named as the
// walk reached them, and the last component is opened without waiting.
class OpenPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.make_dir("real/sub");
    dir_.make_file("real/sub/file", "the file");
  }

  /// A link at `name` (in the test's directory) to `target`, owned by `owner`.
  void link(const std::string& name, const std::string& target, uid_t owner) {
    plant_link(target, dir_ / name, owner);
  }

  /// What opening `path` (relative to the test's directory) with `flags` reads: its
  /// first bytes, or "refused LINK (uid N)", or the error's text.
  std::string opened(const std::string& path, int flags = O_RDONLY | O_NONBLOCK) const {
    const FileDescriptor directory(open(dir_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const OpenedPath file = open_path_at(directory.get(), path, flags);
    if (file.failure == WalkFailure::refused_link) {
      EXPECT_FALSE(file.ok()) << path;
      return "refused " + file.detail.refused_link + " (uid " + std::to_string(file.detail.link_owner) + ")";
    }
    if (!file.ok()) return file.reason(path);
    if ((flags & O_DIRECTORY) != 0) return "a directory";
    char text[64] = {};
    const ssize_t got = read(file.fd.get(), text, sizeof text - 1);
    return got >= 0 ? std::string(text, static_cast<std::size_t>(got)) : "unreadable";
  }

  struct Case {
    std::string path;
    std::string reads;  // as opened() tells it
  };
  void check(const std::vector<Case>& cases) const {
    for (const Case& c : cases) EXPECT_EQ(opened(c.path), c.reads) << c.path;
  }

  test_files::TempDir dir_;
};

TEST_F(OpenPathTest, PathsWithoutLinksAndLinksOfThisUser) {
  link("own", "real/sub/file", geteuid());
  link("own-dir", "real/sub", geteuid());
  link("own-up", "../" + std::filesystem::path(dir_.path()).filename().string() + "/real/sub/file", geteuid());
  link("loop-a", "loop-b", geteuid());
  link("loop-b", "loop-a", geteuid());
  check({
      {"real/sub/file", "the file"},
      {"./real//sub/./file", "the file"},
      {"real/sub/../sub/file", "the file"},
      {"own", "the file"},
      {"own-dir/file", "the file"},
      {"own-up", "the file"},
      {"missing", std::strerror(ENOENT)},
      {"real/missing/file", std::strerror(ENOENT)},
      {"real/sub/file/more", std::strerror(ENOTDIR)},
      {"loop-a", std::strerror(ELOOP)},
      {"", std::strerror(ENOENT)},
  });
  EXPECT_EQ(opened(dir_ / "own"), "the file") << "an absolute path";
  EXPECT_EQ(opened("own-dir", O_RDONLY | O_DIRECTORY), "a directory");
  EXPECT_EQ(opened("own", O_RDONLY | O_DIRECTORY), std::strerror(ENOTDIR));

  // With O_PATH what the link leads to is opened, not the link.
  const FileDescriptor directory(open(dir_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  const OpenedPath target = open_path_at(directory.get(), "own", O_PATH);
  ASSERT_TRUE(target.ok()) << target.reason("own");
  struct stat info {};
  ASSERT_EQ(fstat(target.fd.get(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_size, 8);
}

TEST_F(OpenPathTest, LinksOfAnotherUserAreRefusedWhereverTheyStand) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  link("others", "real/sub/file", kBoardUser);
  link("others-dir", "real/sub", kBoardUser);
  link("roots", "others", 0);
  link("roots-dir", "real", 0);
  link("roots-absolute", dir_ / "others", 0);
  link("real/others-inner", "sub", kBoardUser);
  check({
      {"others", "refused others (uid 65534)"},
      {"others-dir/file", "refused others-dir (uid 65534)"},
      {"roots", "refused others (uid 65534)"},  // root's link leads to another user's
      {"roots-dir/sub/file", "the file"},
      {"roots-dir/others-inner/file", "refused real/others-inner (uid 65534)"},  // where it stands
      {"roots-absolute", "refused " + dir_ / "others" + " (uid 65534)"},
  });
  const FileDescriptor directory(open(dir_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  EXPECT_EQ(open_path_at(directory.get(), "roots", O_RDONLY).reason("roots"),
            "others: symbolic link of another user (uid 65534), not followed");
  EXPECT_EQ(open_path_at(directory.get(), "others", O_PATH).reason("others"),
            "symbolic link of another user (uid 65534), not followed");
  // A directory asked for as the last component: its link is judged the same way.
  EXPECT_EQ(opened("others-dir", O_RDONLY | O_DIRECTORY), "refused others-dir (uid 65534)");
  EXPECT_EQ(opened("roots-dir", O_RDONLY | O_DIRECTORY), "a directory");
}

TEST_F(OpenPathTest, AFifoIsOpenedWithoutWaiting) {
  // Nobody writes to it: a blocking open would wait for ever.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  link("fifo-link", "fifo", geteuid());
  for (const char* path : {"fifo", "fifo-link"}) {
    const FileDescriptor directory(open(dir_.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const OpenedPath fifo = open_path_at(directory.get(), path, O_RDONLY | O_NONBLOCK);
    ASSERT_TRUE(fifo.ok()) << path << ": " << fifo.reason(path);
    struct stat status {};
    ASSERT_EQ(fstat(fifo.fd.get(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode)) << path;
  }
}

}  // namespace
}  // namespace platform
