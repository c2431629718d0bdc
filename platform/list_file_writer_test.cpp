#include "platform/list_file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "testing/temp_dir.h"
#include "testing/thread_count.h"

namespace platform {
namespace {

using Kind = ListFileWriter::TemporaryKind;
using test_files::entries_of;
using test_files::read_file;

/// Runs `body` in a forked child and returns its wait status. The child ends with the
/// body's result as exit status and never returns into the test framework.
int run_in_child(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

/// A socket file at `path`, bound and left; false where none can be made.
bool make_socket_file(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return bound;
}

/// The kind of entry at `path` (not followed), or 0 when there is none.
mode_t kind_of(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

/// Whether the process holds a file in `directory` open (an unnamed temporary too).
bool holds_a_file_in(const std::string& directory) {
  for (const std::string& fd : entries_of("/proc/self/fd")) {
    char target[4096];
    const ssize_t size = readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target);
    if (size > 0 && std::string_view(target, static_cast<std::size_t>(size)).starts_with(directory + "/")) return true;
  }
  return false;
}

bool unnamed_temporaries_supported(const std::string& directory) {
  const int fd = open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  close(fd);
  return true;
}

class ListFileWriterTest : public ::testing::TestWithParam<Kind> {
 protected:
  std::optional<ListFileWriter> create(const std::string& path, const std::vector<std::string>& keep = {}) {
    return ListFileWriter::create(path, keep, GetParam());
  }
  /// Writes `text` as a whole list at `path`; false when it is not created or committed.
  bool write_list(const std::string& path, const std::string& text) {
    auto writer = create(path);
    if (!writer) return false;
    writer->write(text);
    return writer->commit();
  }
  std::string list_path() const { return dir_ / "LIST.TXT"; }
  void make_old_list() const { dir_.make_file("LIST.TXT", "OLD LIST\r\n"); }
  void expect_old_list_alone() const {
    EXPECT_EQ(read_file(list_path()), "OLD LIST\r\n");
    EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"LIST.TXT"});
  }

  test_files::TempDir dir_;
};

TEST_P(ListFileWriterTest, LineFeedsBecomeCrLf) {
  struct Case {
    std::string name;
    std::vector<std::string> writes;
    std::string expected;
  };
  const std::string long_run(600 * 1024, 'x');  // longer than the writer's buffer
  std::string many_lines;
  std::string many_lines_crlf;
  for (int i = 0; i < 40000; ++i) {
    many_lines += "line " + std::to_string(i) + "\n";
    many_lines_crlf += "line " + std::to_string(i) + "\r\n";
  }
  const std::vector<Case> cases = {
      {"nothing", {}, ""},
      {"empty writes", {"", ""}, ""},
      {"lines", {"ONE\nTWO\n"}, "ONE\r\nTWO\r\n"},
      {"empty lines", {"\n\n"}, "\r\n\r\n"},
      {"no final line end", {"A\nB"}, "A\r\nB"},
      {"line split over writes", {"AB", "C\nD", "\n"}, "ABC\r\nD\r\n"},
      {"CR is written as it is", {"A\r\n"}, "A\r\r\n"},
      {"other bytes pass", {std::string("\0\xC4\x1A\n", 4)}, std::string("\0\xC4\x1A\r\n", 5)},
      {"many lines over several buffers", {many_lines}, many_lines_crlf},
      {"a run longer than the buffer", {"A\n", long_run, "\nB\n"}, "A\r\n" + long_run + "\r\nB\r\n"},
  };
  for (const Case& c : cases) {
    auto writer = create(list_path());
    ASSERT_TRUE(writer) << c.name;
    for (const std::string& text : c.writes) writer->write(text);
    EXPECT_FALSE(writer->failed()) << c.name;
    ASSERT_TRUE(writer->commit()) << c.name;
    EXPECT_TRUE(read_file(list_path()) == c.expected) << c.name;
    EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"LIST.TXT"}) << c.name;
  }
}

// Text placed through reserve() is written as it is, in order with write()'s text.
TEST_P(ListFileWriterTest, ReservedTextIsWrittenAsItIs) {
  struct Piece {
    bool reserved;      // through reserve() and advance(), else through write()
    std::string text;
    std::size_t extra;  // room reserved beyond the text and left unused
  };
  struct Case {
    std::string name;
    std::vector<Piece> pieces;
    std::string expected;
  };
  const std::string long_run(600 * 1024, 'r');  // more room than the writer's buffer
  std::vector<Piece> many_blocks;
  std::string many_blocks_expected;
  for (int i = 0; i < 30000; ++i) {  // several buffers full, each block whole in one
    const std::string block = "block " + std::to_string(i) + "\r\n";
    many_blocks.push_back({true, block, 7});
    many_blocks.push_back({false, "-\n", 0});
    many_blocks_expected += block + "-\r\n";
  }
  const std::vector<Case> cases = {
      {"line feeds and CR stay as they are", {{true, "A\nB\r\n", 0}}, "A\nB\r\n"},
      {"mixed with write", {{false, "W\n", 0}, {true, "R\r\n", 3}, {false, "X\n", 0}}, "W\r\nR\r\nX\r\n"},
      {"nothing used", {{true, "", 100}, {false, "Z", 0}}, "Z"},
      {"room beyond the buffer",
       {{false, "A\n", 0}, {true, long_run, 10}, {true, "\n", 0}, {false, "B\n", 0}},
       "A\r\n" + long_run + "\nB\r\n"},
      {"many blocks over several buffers", many_blocks, many_blocks_expected},
  };
  for (const Case& c : cases) {
    auto writer = create(list_path());
    ASSERT_TRUE(writer) << c.name;
    for (const Piece& piece : c.pieces) {
      if (!piece.reserved) {
        writer->write(piece.text);
        continue;
      }
      char* room = writer->reserve(piece.text.size() + piece.extra);
      ASSERT_NE(room, nullptr) << c.name;
      std::memset(room, '?', piece.text.size() + piece.extra);  // all of it is usable
      std::memcpy(room, piece.text.data(), piece.text.size());
      writer->advance(piece.text.size());
    }
    EXPECT_FALSE(writer->failed()) << c.name;
    ASSERT_TRUE(writer->commit()) << c.name;
    EXPECT_TRUE(read_file(list_path()) == c.expected) << c.name;
  }
}

// Binary bytes go in as they are, and bytes already written (flushed or still in the
// buffer) can be replaced, as a ZIP file's header is once its sizes are known.
TEST_P(ListFileWriterTest, BytesAsTheyAreAndBytesReplacedLater) {
  const std::string long_run(300 * 1024, 'b');  // the first bytes have left the buffer
  auto writer = create(list_path());
  ASSERT_TRUE(writer);
  writer->write_bytes(std::string("HEAD\n\0", 6));
  writer->write("T\n");
  writer->write_bytes(long_run);
  writer->write_at(1, "ead");
  writer->write_bytes("END");
  writer->write_at(6 + 3 + long_run.size() + 1, "n");  // still in the buffer
  ASSERT_FALSE(writer->failed());
  ASSERT_TRUE(writer->commit());
  const std::string got = read_file(list_path());
  EXPECT_EQ(got.size(), 9 + long_run.size() + 3);
  EXPECT_EQ(got.substr(0, 12), std::string("Head\n\0T\r\nbbb", 12));
  EXPECT_EQ(got.substr(got.size() - 4), "bEnD");
}

// A copy is handed every byte of the file as it is written, in order; a copy that
// fails fails the writer, and the old list stays.
TEST_P(ListFileWriterTest, ACopyTakesEveryByteAsItIsWritten) {
  std::string copied;
  auto writer = create(list_path());
  ASSERT_TRUE(writer);
  writer->copy_to([&copied](std::string_view bytes) {
    copied += bytes;
    return true;
  });
  for (int i = 0; i < 50000; ++i) {
    writer->write("line " + std::to_string(i) + "\n");
    char* room = writer->reserve(8);
    std::memcpy(room, "BLOCK\r\n", 7);
    writer->advance(7);
  }
  ASSERT_TRUE(writer->commit());
  EXPECT_TRUE(copied == read_file(list_path()));

  make_old_list();
  writer = create(list_path());
  ASSERT_TRUE(writer);
  int calls = 0;
  writer->copy_to([&calls](std::string_view) { return ++calls < 2; });
  for (int i = 0; i < 4 && !writer->failed(); ++i) writer->write(std::string(256 * 1024, 'c'));
  EXPECT_TRUE(writer->failed());
  EXPECT_FALSE(writer->commit());
  EXPECT_EQ(calls, 2);
  expect_old_list_alone();
}

// prepare() leaves the complete new file waiting beside the old one, which stays in
// place until put_in_place() (which does nothing before); a prepared file that is
// never put in place is gone.
TEST_P(ListFileWriterTest, APreparedFileWaitsForItsRename) {
  make_old_list();
  {
    auto writer = create(list_path());
    ASSERT_TRUE(writer);
    writer->write("NEW\n");
    ASSERT_TRUE(writer->prepare());
    EXPECT_EQ(read_file(list_path()), "OLD LIST\r\n");
    EXPECT_FALSE(writer->prepare());
    writer->write("dropped\n");
  }
  expect_old_list_alone();
  auto writer = create(list_path());
  ASSERT_TRUE(writer);
  writer->write("NEW\n");
  EXPECT_FALSE(writer->put_in_place());  // not prepared yet
  EXPECT_EQ(read_file(list_path()), "OLD LIST\r\n");
  ASSERT_TRUE(writer->prepare());
  writer->write("dropped\n");
  ASSERT_TRUE(writer->put_in_place());
  EXPECT_EQ(read_file(list_path()), "NEW\r\n");
  EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"LIST.TXT"});
}

TEST_P(ListFileWriterTest, OldListStaysUntilCommitAndIsReplacedWhole) {
  make_old_list();
  struct stat old_info {};
  ASSERT_EQ(stat(list_path().c_str(), &old_info), 0);
  const int old_fd = open(list_path().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(old_fd, 0);

  auto writer = create(list_path());
  ASSERT_TRUE(writer);
  writer->write(std::string(300 * 1024, 'n') + "\n");  // more than one buffer goes out
  EXPECT_EQ(read_file(list_path()), "OLD LIST\r\n");
  std::set<std::string> during = entries_of(dir_.path());
  during.erase("LIST.TXT");
  if (GetParam() == Kind::named) {
    ASSERT_EQ(during.size(), 1u);  // one hidden temporary beside the list
    const std::string& temporary = *during.begin();
    EXPECT_EQ(temporary.rfind(".LIST.TXT.", 0), 0u) << temporary;
  } else if (unnamed_temporaries_supported(dir_.path())) {
    EXPECT_TRUE(during.empty());
  }

  ASSERT_TRUE(writer->commit());
  EXPECT_EQ(read_file(list_path()), std::string(300 * 1024, 'n') + "\r\n");
  EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"LIST.TXT"});
  // The old file was replaced, not emptied and rewritten: whoever had it open (a caller
  // downloading it) still reads the whole old list.
  char buffer[64] = {};
  EXPECT_EQ(pread(old_fd, buffer, sizeof buffer, 0), 10);
  EXPECT_EQ(std::string(buffer), "OLD LIST\r\n");
  close(old_fd);
  struct stat new_info {};
  ASSERT_EQ(stat(list_path().c_str(), &new_info), 0);
  EXPECT_NE(new_info.st_ino, old_info.st_ino);
}

TEST_P(ListFileWriterTest, WithoutCommitNothingChanges) {
  make_old_list();
  {
    auto writer = create(list_path());
    ASSERT_TRUE(writer);
    writer->write(std::string(400 * 1024, 'x') + "\nNEW\n");
  }
  expect_old_list_alone();

  // Moving the writer hands the new file on; the moved-from object owns nothing.
  {
    auto writer = create(list_path());
    ASSERT_TRUE(writer);
    ListFileWriter moved = std::move(*writer);
    EXPECT_FALSE(writer->commit());
    moved.write("NEW\n");
  }
  expect_old_list_alone();

  // A new list that is never committed leaves no file at all.
  {
    auto writer = create(dir_ / "NEW.TXT");
    ASSERT_TRUE(writer);
    writer->write("NEW\n");
  }
  expect_old_list_alone();
}

// A list of many megabytes is synced in the background while it is written: the
// syncs under way when it is committed or given up are waited for, and no thread of
// theirs is left.
TEST_P(ListFileWriterTest, BigListsAreWholeWhenCommittedAndGoneWhenNot) {
  const std::string line = std::string(1023, 'b') + "\n";
  constexpr int kLines = 40 * 1024;  // 40 MiB: several background syncs
  const std::size_t threads = test_threads::running_threads();
  make_old_list();
  {
    auto writer = create(list_path());
    ASSERT_TRUE(writer);
    for (int i = 0; i < kLines; ++i) writer->write(line);
  }  // given up with a sync probably under way
  expect_old_list_alone();

  auto writer = create(list_path());
  ASSERT_TRUE(writer);
  for (int i = 0; i < kLines; ++i) writer->write(line);
  EXPECT_FALSE(writer->failed());
  ASSERT_TRUE(writer->commit());
  const std::string text = read_file(list_path());
  ASSERT_EQ(text.size(), static_cast<std::size_t>(kLines) * (line.size() + 1));
  const std::string line_crlf = line.substr(0, line.size() - 1) + "\r\n";
  for (std::size_t at = 0; at < text.size(); at += line_crlf.size()) {
    if (text.compare(at, line_crlf.size(), line_crlf) != 0) {
      ADD_FAILURE() << "line at byte " << at << " differs";
      break;
    }
  }
  EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"LIST.TXT"});
  EXPECT_EQ(test_threads::running_threads_once(threads), threads);
}

TEST_P(ListFileWriterTest, PathsThatNameNoNewFileAreRefused) {
  make_old_list();
  dir_.make_dir("Lists");
  EXPECT_FALSE(create(dir_ / "MISSING/LIST.TXT"));
  EXPECT_FALSE(create(dir_ / "LIST.TXT/INNER.TXT"));  // a file is no directory
  EXPECT_FALSE(create(dir_ / "Lists"));               // a directory is not replaced
  EXPECT_FALSE(create(dir_ / "LISTS"));
  EXPECT_FALSE(create((dir_ / "Lists") + "\\"));
  EXPECT_FALSE(create(dir_ / "Lists/.."));
  EXPECT_FALSE(create(""));
  EXPECT_FALSE(create((dir_ / "LIST.TXT") + std::string("\0X", 2)));
  EXPECT_EQ(entries_of(dir_.path()), (std::set<std::string>{"LIST.TXT", "Lists"}));
  EXPECT_TRUE(entries_of(dir_ / "Lists").empty());
  EXPECT_EQ(read_file(list_path()), "OLD LIST\r\n");
}

// A directory the process may not write. Root may write anywhere, so as root the attempt
// runs in a child that has given up root for the unprivileged "nobody".
TEST_P(ListFileWriterTest, ReadOnlyDirectoryKeepsTheOldList) {
  make_old_list();
  ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
  const int status = run_in_child([&] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 3;
    auto writer = create(list_path());
    if (!writer) return 0;
    writer->write("NEW\n");
    return writer->commit() ? 1 : 0;
  });
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not give up root";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a list was written into a read-only directory";
  ASSERT_EQ(chmod(dir_.path().c_str(), 0700), 0);
  expect_old_list_alone();
}

// A size limit on the process makes writes fail with EFBIG, as a full disk does with
// ENOSPC: once while writing, once only when commit() flushes the buffer. A write that
// fails gives up the new file there and then, so that its room is free at once.
TEST_P(ListFileWriterTest, FailedWriteKeepsTheOldList) {
  make_old_list();
  struct Case {
    std::string name;
    std::size_t bytes;
    bool fails_before_commit;
  };
  const std::vector<Case> cases = {{"while writing", 2 * 1024 * 1024, true},
                                   {"at the final flush", 20 * 1024, false}};
  for (const Case& c : cases) {
    const int status = run_in_child([&] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{8 * 1024, 8 * 1024};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
      auto writer = create(list_path());
      if (!writer) return 4;
      // Every other line through reserve(), which must keep giving room after a failure.
      const std::string line(99, 'y');
      for (std::size_t done = 0; done < c.bytes; done += 100) {
        if (done % 200 == 0) {
          writer->write(line + "\n");
        } else {
          char* room = writer->reserve(100);
          std::memcpy(room, (line + "\n").data(), 100);
          writer->advance(100);
        }
      }
      if (writer->failed() != c.fails_before_commit) return 5;
      if (c.fails_before_commit &&
          (entries_of(dir_.path()) != std::set<std::string>{"LIST.TXT"} || holds_a_file_in(dir_.path()))) {
        return 8;  // the new file is still there
      }
      if (writer->commit()) return 6;
      return writer->failed() ? 0 : 7;
    });
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
    expect_old_list_alone();
  }
}

// A new list gets 0666 less the umask; a replaced one keeps the permission bits of the
// file it replaces, whatever the umask.
TEST_P(ListFileWriterTest, NewListsFollowTheUmaskReplacedOnesKeepTheirPermissions) {
  struct Case {
    mode_t umask_value;
    mode_t new_list;
    mode_t old_list;  // before and after the list replaces it
  };
  const mode_t previous = umask(0);
  for (const Case& c : {Case{022, 0644, 0640}, Case{077, 0600, 0664}, Case{0, 0666, 0600}, Case{027, 0640, 0604}}) {
    umask(c.umask_value);
    std::filesystem::remove(dir_ / "NEW.TXT");
    dir_.make_file("OLD.TXT", "");
    ASSERT_EQ(chmod((dir_ / "OLD.TXT").c_str(), c.old_list), 0);
    for (const auto& [name, expected] : {std::pair{"NEW.TXT", c.new_list}, std::pair{"OLD.TXT", c.old_list}}) {
      ASSERT_TRUE(write_list(dir_ / name, "X\n"));
      struct stat info {};
      ASSERT_EQ(stat((dir_ / name).c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 07777, expected) << name << " umask " << c.umask_value;
    }
  }
  umask(previous);
}

// Owner and group come along where the process may set them (root); where it may not,
// the list is still written, with the old permission bits.
TEST_P(ListFileWriterTest, ReplacedListKeepsOwnerAndGroupWherePermitted) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  constexpr uid_t kNobody = 65534;
  make_old_list();
  ASSERT_EQ(chown(list_path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(chmod(list_path().c_str(), 0640), 0);
  ASSERT_TRUE(write_list(list_path(), "NEW\n"));
  struct stat info {};
  ASSERT_EQ(stat(list_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  // "nobody" replaces root's list in a directory open to all: the list becomes its own.
  ASSERT_EQ(chown(list_path().c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(list_path().c_str(), 0646), 0);
  ASSERT_EQ(chmod(dir_.path().c_str(), 0777), 0);
  const int status = run_in_child([&] {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return 3;
    return write_list(list_path(), "BY NOBODY\n") ? 0 : 4;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(stat(list_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_mode & 07777, 0646u);
  EXPECT_EQ(read_file(list_path()), "BY NOBODY\r\n");
}

TEST_P(ListFileWriterTest, NameMatchingAnEntryIgnoringCaseReplacesThatEntry) {
  dir_.make_dir("Lists");
  dir_.make_file("Lists/AllFiles.Txt", "OLD\r\n");
  std::string path = dir_.path();
  for (char& c : path) c = c == '/' ? '\\' : c;
  auto writer = create(path + "\\LISTS\\ALLFILES.TXT");
  ASSERT_TRUE(writer);
  writer->write("NEW\n");
  ASSERT_TRUE(writer->commit());
  EXPECT_EQ(entries_of(dir_ / "Lists"), std::set<std::string>{"AllFiles.Txt"});
  EXPECT_EQ(read_file(dir_ / "Lists/AllFiles.Txt"), "NEW\r\n");

  // Where nothing matches, the list gets the name as written.
  writer = create(path + "\\LISTS\\NEWFILES.TXT");
  ASSERT_TRUE(writer);
  ASSERT_TRUE(writer->commit());
  EXPECT_EQ(entries_of(dir_ / "Lists"),
            (std::set<std::string>{"AllFiles.Txt", "NEWFILES.TXT"}));
}

TEST_P(ListFileWriterTest, ListReachedThroughASymbolicLinkReplacesItsTarget) {
  dir_.make_dir("web");
  dir_.make_file("web/list.txt", "OLD\r\n");
  ASSERT_EQ(symlink("web/list.txt", list_path().c_str()), 0);
  auto writer = create(list_path());
  ASSERT_TRUE(writer);
  writer->write("NEW\n");
  ASSERT_TRUE(writer->commit());
  struct stat info {};
  ASSERT_EQ(lstat(list_path().c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(read_file(dir_ / "web/list.txt"), "NEW\r\n");
  EXPECT_EQ(entries_of(dir_ / "web"), std::set<std::string>{"list.txt"});
}

// As shell redirection does: links are followed to their end, also through a chain of
// relative links and to a target that does not exist yet, which is then created.
TEST_P(ListFileWriterTest, SymbolicLinksAreFollowedToATargetStillToBeMade) {
  dir_.make_dir("web/lists");
  ASSERT_EQ(symlink("web/hop", list_path().c_str()), 0);
  ASSERT_EQ(symlink("lists/../lists/new.txt", (dir_ / "web/hop").c_str()), 0);
  ASSERT_TRUE(write_list(list_path(), "NEW\n"));
  EXPECT_EQ(kind_of(list_path()), S_IFLNK);
  EXPECT_EQ(kind_of(dir_ / "web/hop"), S_IFLNK);
  EXPECT_EQ(read_file(dir_ / "web/lists/new.txt"), "NEW\r\n");
  EXPECT_EQ(entries_of(dir_ / "web/lists"), std::set<std::string>{"new.txt"});

  // Links that go round, and a link into a directory that is missing, lead nowhere.
  ASSERT_EQ(symlink("ROUND.TXT", (dir_ / "ROUND.TXT").c_str()), 0);
  ASSERT_EQ(symlink("missing/new.txt", (dir_ / "LOST.TXT").c_str()), 0);
  EXPECT_FALSE(create(dir_ / "ROUND.TXT"));
  EXPECT_FALSE(create(dir_ / "LOST.TXT"));
}

// A link of another user is never followed, wherever it stands on the path: the list
// is not made, and what the link points at stays as it was. Root's links are followed
// (above); so are the run's own user's, which as root are root's.
TEST_P(ListFileWriterTest, LinksOfOtherUsersAreRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "links of other users can be made only as root";
  dir_.make_dir("private");
  dir_.make_file("private/secret.conf", "SECRET\n");
  dir_.make_dir("lists");
  struct Case {
    const char* path;    // of the list, relative to the test directory
    const char* link;    // the link of another user, and where it points
    const char* target;
  };
  const Case cases[] = {
      {"LIST.TXT", "LIST.TXT", "private/secret.conf"},
      {"NEW.TXT", "NEW.TXT", "private/new.txt"},             // to a file still to be made
      {"LINKED/secret.conf", "LINKED", "private"},            // a directory on the way
      {"lists/HOP.TXT", "lists/HOP.TXT", "../ROOTS.TXT"},     // root's link behind another's
  };
  ASSERT_EQ(symlink("private/secret.conf", (dir_ / "ROOTS.TXT").c_str()), 0);
  for (const Case& c : cases) {
    ASSERT_EQ(symlink(c.target, (dir_ / c.link).c_str()), 0) << c.link;
    ASSERT_EQ(lchown((dir_ / c.link).c_str(), 65534, 65534), 0) << c.link;
  }
  for (const Case& c : cases) {
    EXPECT_FALSE(create(dir_ / c.path)) << c.path;
    EXPECT_EQ(kind_of(dir_ / c.link), S_IFLNK) << c.path;
  }
  EXPECT_EQ(read_file(dir_ / "private/secret.conf"), "SECRET\n");
  EXPECT_EQ(entries_of(dir_ / "private"), std::set<std::string>{"secret.conf"});
  EXPECT_EQ(entries_of(dir_ / "lists"), std::set<std::string>{"HOP.TXT"});
}

// The list goes into the directory that the path led to when it was created: a
// directory renamed meanwhile and a link put in its place do not send it elsewhere.
TEST_P(ListFileWriterTest, TheListStaysInTheDirectoryItWasBegunIn) {
  dir_.make_dir("lists");
  dir_.make_file("lists/LIST.TXT", "OLD\r\n");
  dir_.make_dir("elsewhere");
  dir_.make_file("elsewhere/LIST.TXT", "NOT TO BE REPLACED\r\n");
  auto writer = create(dir_ / "lists/LIST.TXT");
  ASSERT_TRUE(writer);
  writer->write("NEW\n");
  ASSERT_EQ(rename((dir_ / "lists").c_str(), (dir_ / "moved").c_str()), 0);
  ASSERT_EQ(symlink("elsewhere", (dir_ / "lists").c_str()), 0);
  ASSERT_TRUE(writer->commit());
  EXPECT_EQ(read_file(dir_ / "moved/LIST.TXT"), "NEW\r\n");
  EXPECT_EQ(read_file(dir_ / "elsewhere/LIST.TXT"), "NOT TO BE REPLACED\r\n");
  EXPECT_EQ(entries_of(dir_ / "elsewhere"), std::set<std::string>{"LIST.TXT"});
  EXPECT_EQ(entries_of(dir_ / "moved"), std::set<std::string>{"LIST.TXT"});
}

// Only a regular file is replaced: a directory, FIFO, socket or device at the path, or
// at the end of a link, is refused and stays as it was.
TEST_P(ListFileWriterTest, OnlyARegularFileIsReplaced) {
  dir_.make_dir("DIR");
  ASSERT_EQ(mkfifo((dir_ / "FIFO").c_str(), 0644), 0);
  const bool socket_made = make_socket_file(dir_ / "SOCKET");
  ASSERT_EQ(symlink("/dev/null", (dir_ / "NULL").c_str()), 0);
  ASSERT_EQ(symlink("FIFO", (dir_ / "TO_FIFO").c_str()), 0);
  const bool device_made = geteuid() == 0 && mknod((dir_ / "DEVICE").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const std::set<std::string> before = entries_of(dir_.path());
  struct Case {
    const char* name;
    mode_t kind;  // of the entry itself, which must stay
    bool present;
  };
  for (const Case& c : {Case{"DIR", S_IFDIR, true}, Case{"FIFO", S_IFIFO, true}, Case{"SOCKET", S_IFSOCK, socket_made},
                        Case{"NULL", S_IFLNK, true}, Case{"TO_FIFO", S_IFLNK, true},
                        Case{"DEVICE", S_IFCHR, device_made}}) {
    if (!c.present) continue;
    EXPECT_FALSE(create(dir_ / c.name)) << c.name;
    EXPECT_EQ(kind_of(dir_ / c.name), c.kind) << c.name;
  }
  EXPECT_EQ(kind_of("/dev/null"), S_IFCHR);
  EXPECT_EQ(kind_of(dir_ / "FIFO"), S_IFIFO);
  EXPECT_EQ(entries_of(dir_.path()), before);
}

// A FIFO put at the path while the list is written is not replaced by the commit.
TEST_P(ListFileWriterTest, WhatIsPutAtThePathMeanwhileIsLookedAtAgain) {
  make_old_list();
  auto writer = create(list_path());
  ASSERT_TRUE(writer);
  writer->write("NEW\n");
  ASSERT_EQ(unlink(list_path().c_str()), 0);
  ASSERT_EQ(mkfifo(list_path().c_str(), 0644), 0);
  EXPECT_FALSE(writer->commit());
  EXPECT_EQ(kind_of(list_path()), S_IFIFO);
  EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"LIST.TXT"});
}

// A list never replaces a file that the run reads, under whatever name it is reached.
TEST_P(ListFileWriterTest, FilesToKeepAreNotReplaced) {
  dir_.make_dir("base");
  dir_.make_file("base/filebase.db", "DATABASE");
  dir_.make_file("settings.prm", "SETTINGS");
  ASSERT_EQ(symlink("base/filebase.db", (dir_ / "LINKED.DB").c_str()), 0);
  ASSERT_EQ(link((dir_ / "settings.prm").c_str(), (dir_ / "HARD.PRM").c_str()), 0);
  const std::vector<std::string> keep = {"", dir_ / "base/filebase.db", dir_ / "settings.prm"};
  for (const char* name : {"base/filebase.db", "BASE/FILEBASE.DB", "LINKED.DB", "settings.prm", "HARD.PRM"}) {
    EXPECT_FALSE(create(dir_ / name, keep)) << name;
  }
  EXPECT_EQ(read_file(dir_ / "base/filebase.db"), "DATABASE");
  EXPECT_EQ(read_file(dir_ / "settings.prm"), "SETTINGS");
  // Any other file is replaced as usual.
  auto writer = create(list_path(), keep);
  ASSERT_TRUE(writer);
  EXPECT_TRUE(writer->commit());
}

TEST_P(ListFileWriterTest, CommitHappensOnce) {
  auto writer = create(list_path());
  ASSERT_TRUE(writer);
  writer->write("FIRST\n");
  ASSERT_TRUE(writer->commit());
  writer->write("LATER\n");
  EXPECT_FALSE(writer->commit());
  EXPECT_EQ(read_file(list_path()), "FIRST\r\n");
  EXPECT_EQ(entries_of(dir_.path()), std::set<std::string>{"LIST.TXT"});
}

INSTANTIATE_TEST_SUITE_P(BothTemporaries, ListFileWriterTest,
                         ::testing::Values(Kind::unnamed_where_possible, Kind::named),
                         [](const ::testing::TestParamInfo<Kind>& param) {
                           return param.param == Kind::named ? "Named" : "Unnamed";
                         });

// Only an unnamed temporary survives a kill without a trace; the default kind uses it.
TEST(ListFileWriterKilled, KilledWriterLeavesNothingBehind) {
  test_files::TempDir dir;
  if (!unnamed_temporaries_supported(dir.path())) GTEST_SKIP() << "no O_TMPFILE here";
  dir.make_file("LIST.TXT", "OLD LIST\r\n");
  const int status = run_in_child([&] {
    auto writer = ListFileWriter::create(dir / "LIST.TXT");
    if (!writer) return 1;
    writer->write(std::string(1024 * 1024, 'k') + "\n");
    raise(SIGKILL);
    return 2;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(read_file(dir / "LIST.TXT"), "OLD LIST\r\n");
  EXPECT_EQ(entries_of(dir.path()), std::set<std::string>{"LIST.TXT"});
}

}  // namespace
}  // namespace platform
