/*
 * Checks the reader's filtering of bytes, its choice of what may be opened and its tracking of
 * lines. One table of bytes and expected text runs twice, over memory and through real files, so
 * that both sources are held to the same rules. read_all() drains a reader into integers and
 * chars_of() puts the expected text into the same form for comparison. What a test creates on disk
 * goes into a temporary directory of its own, and two tests act differently when run as root.
 */
#include "platform/text_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/temp_dir.h"

namespace platform {
namespace {

// Integers rather than chars, so that byte 255 stays distinct from the end mark -1. The extra
// get() matters most after a Ctrl-Z: for "AB", Ctrl-Z, "CD" the buffer still holds "CD", and a
// reader that forgot its end would hand out 'C'.
std::vector<int> read_all(TextReader& reader) {
  std::vector<int> out;
  for (int c = reader.get(); c != -1; c = reader.get()) out.push_back(c);
  // The end stays the end.
  EXPECT_EQ(reader.get(), -1);
  return out;
}

// Without the cast, a platform with signed char would turn \xFF into -1 instead of the 255 that
// get() returns.
std::vector<int> chars_of(const std::string& text) {
  std::vector<int> out;
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

struct Case {
  std::string name;
  std::string bytes;
  std::string expected;
};

// Rows with a NUL give their length, since a string built from a bare literal stops at the first
// NUL. Some literals are split after \x1A because a hex escape takes in every hex digit that
// follows: the C of "CD" would become part of the escape.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"empty", "", ""},
      {"crlf lines", "ONE\r\nTWO\r\n", "ONE\nTWO\n"},
      {"every CR dropped", "\rA\r\rB\r", "AB"},
      {"lone CR is no line end", "A\rB\n", "AB\n"},
      {"ctrl-z ends the text", std::string("AB\x1A" "CD\n"), "AB"},
      {"ctrl-z at the start", "\x1A" "ABC", ""},
      {"CR before ctrl-z", "A\r\x1A\r\n", "A"},
      {"NUL and high bytes pass", std::string("\0\xC4\xFF\x7F", 4), std::string("\0\xC4\xFF\x7F", 4)},
      {"no final line end", "LAST", "LAST"},
      {"other control bytes pass", "\x1B\x19\x1B\t", "\x1B\x19\x1B\t"},
  };
  return table;
}

TEST(TextReader, FromBytes) {
  for (const Case& c : cases()) {
    TextReader reader = TextReader::from_bytes(c.bytes);
    EXPECT_EQ(read_all(reader), chars_of(c.expected)) << c.name;
  }
}

TEST(TextReader, FromFiles) {
  test_files::TempDir dir;
  for (const Case& c : cases()) {
    // The same name serves every row, so each pass must replace the text of the one before.
    dir.make_file("t.txt", c.bytes);
    auto reader = TextReader::open(dir / "t.txt");
    ASSERT_TRUE(reader) << c.name;
    EXPECT_EQ(read_all(*reader), chars_of(c.expected)) << c.name;
  }
}

// Bytes that straddle the reader's chunks: CRs, and a Ctrl-Z far into the file.
TEST(TextReader, LargeFileAcrossChunks) {
  test_files::TempDir dir;
  std::string bytes;
  std::string expected;
  // The reader takes at most 64 KiB at a time, so 300,000 bytes need at least five reads. The
  // growing numbers change the line length, which shifts where line ends fall against the chunk
  // borders.
  for (int i = 0; bytes.size() < 300'000; ++i) {
    const std::string line = "line " + std::to_string(i);
    bytes += line + "\r\n";
    expected += line + "\n";
  }
  bytes += "\x1A" "after the end\r\n";
  dir.make_file("big.txt", bytes);
  auto reader = TextReader::open(dir / "big.txt");
  ASSERT_TRUE(reader);
  EXPECT_EQ(read_all(*reader), chars_of(expected));
}

TEST(TextReader, OpensThroughPathTranslation) {
  test_files::TempDir dir;
  dir.make_dir("System");
  dir.make_file("System/File_Areas", "AREABEGIN\r\n");
  std::string path = dir.path();
  // Only the separators change here; the names that differ from the disk in case are the two added
  // below, SYSTEM and FILE_AREAS.
  for (char& c : path) c = c == '/' ? '\\' : c;
  auto reader = TextReader::open(path + "\\SYSTEM\\FILE_AREAS");
  ASSERT_TRUE(reader);
  EXPECT_EQ(read_all(*reader), chars_of("AREABEGIN\n"));
}

TEST(TextReader, RefusesWhatCannotBeRead) {
  using Failure = TextReader::OpenFailure;
  test_files::TempDir dir;
  dir.make_dir("Templates");
  dir.make_file("a", "x");
  dir.make_file("secret", "x");
  ASSERT_EQ(chmod((dir / "secret").c_str(), 0), 0);
  const bool root = geteuid() == 0;  // root reads a file without permissions
  struct Refusal {
    std::string path;
    Failure reason;
  };
  const std::vector<Refusal> refusals = {
      {dir / "Templates", Failure::not_a_text_file},
      {dir / "TEMPLATES", Failure::not_a_text_file},
      {dir / "Templates/", Failure::not_a_text_file},
      {dir / "missing.txt", Failure::missing},
      {dir / "a/b", Failure::missing},  // a file is no directory
      {"", Failure::missing},
      // A NUL byte cannot be handed to the host; the part before it must not be opened.
      {(dir / "a") + std::string("\0b", 2), Failure::missing},
      // Devices are no text files: /dev/zero would never end.
      {"/dev/zero", Failure::not_a_text_file},
      {"\\DEV\\ZERO", Failure::not_a_text_file},
      {"/dev/null", Failure::not_a_text_file},
  };
  for (const Refusal& r : refusals) {
    // No row expects `other`, so a refusal that leaves the reason unset fails the comparison
    // below. The call without a reason covers the overload that passes null.
    Failure reason = Failure::other;
    EXPECT_FALSE(TextReader::open(r.path)) << r.path;
    EXPECT_FALSE(TextReader::open(r.path, &reason)) << r.path;
    EXPECT_EQ(reason, r.reason) << r.path;
  }
  if (!root) {
    Failure reason = Failure::other;
    EXPECT_FALSE(TextReader::open(dir / "secret", &reason));
    EXPECT_EQ(reason, Failure::not_permitted);
  }
}

// The link rule: a file reached through a symbolic link of anyone but the run's user
// or root is one that cannot be opened, wherever the link stands on the path.
TEST(TextReader, FollowsOnlyLinksOfTheRunsUserOrRoot) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a link to another user";
  using Failure = TextReader::OpenFailure;
  constexpr uid_t kOther = 65534;
  test_files::TempDir dir;
  dir.make_dir("private");
  dir.make_file("private/secret.conf", "root only\n");
  // An ASSERT in a lambda leaves only the lambda, so a failed link is reported while the test goes
  // on. lchown changes the link itself, where chown would follow it and change the target.
  // Relative targets are resolved from the directory that holds the link.
  const auto link = [&dir](const std::string& target, const std::string& name, uid_t owner) {
    ASSERT_EQ(symlink(target.c_str(), (dir / name).c_str()), 0) << name;
    ASSERT_EQ(lchown((dir / name).c_str(), owner, owner), 0) << name;
  };
  link("private/secret.conf", "others.tpl", kOther);
  link("private", "others-dir", kOther);
  // Root's own link may be followed, but it leads to one of another user, so the rule has to hold
  // at each hop and not just at the first.
  link("others.tpl", "roots-to-others.tpl", 0);
  link("private/secret.conf", "roots.tpl", 0);
  struct Opening {
    std::string path;
    std::optional<Failure> failure;  // none: it opens and reads the secret
  };
  const std::vector<Opening> openings = {
      {dir / "others.tpl", Failure::refused_link},
      {dir / "OTHERS.TPL", Failure::refused_link},  // after path translation
      {dir / "others-dir/secret.conf", Failure::refused_link},
      {dir / "roots-to-others.tpl", Failure::refused_link},
      {dir / "roots.tpl", std::nullopt},
      {dir / "private/secret.conf", std::nullopt},
  };
  for (const Opening& o : openings) {
    // A successful open leaves the reason untouched, so it is compared only for rows that expect a
    // refusal.
    Failure reason = Failure::other;
    std::optional<TextReader> reader = TextReader::open(o.path, &reason);
    EXPECT_EQ(reader.has_value(), !o.failure) << o.path;
    if (o.failure) {
      EXPECT_EQ(reason, *o.failure) << o.path;
    } else if (reader) {
      EXPECT_EQ(read_all(*reader), chars_of("root only\n")) << o.path;
    }
  }
}

TEST(TextReader, KnowsTheLineOfTheNextCharacter) {
  TextReader reader = TextReader::from_bytes("AB\r\n\nC\x1A" "D\n");
  struct Step {
    int c;
    std::size_t line_after;
    bool at_line_start_after;
  };
  EXPECT_EQ(reader.line_number(), 1u);
  EXPECT_TRUE(reader.at_line_start());
  for (const Step& step : std::vector<Step>{
           {'A', 1, false}, {'B', 1, false}, {'\n', 2, true}, {'\n', 3, true}, {'C', 3, false}, {-1, 3, false}}) {
    EXPECT_EQ(reader.get(), step.c);
    EXPECT_EQ(reader.line_number(), step.line_after) << step.c;
    EXPECT_EQ(reader.at_line_start(), step.at_line_start_after) << step.c;
  }
}

TEST(TextReader, FifoWithoutWriterDoesNotHang) {
  test_files::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
  auto reader = TextReader::open(dir / "pipe");
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->is_regular_file());
  // With no writer, a blocking read on a FIFO returns 0 at once, which counts as the end of the
  // text.
  EXPECT_EQ(reader->get(), -1);
  dir.make_file("file", "text");
  EXPECT_TRUE(TextReader::open(dir / "file")->is_regular_file());
  EXPECT_TRUE(TextReader::from_bytes("text").is_regular_file());
}

// Reading /proc/self/mem from offset 0 fails with EIO: the error ends the text.
TEST(TextReader, ReadErrorEndsTheText) {
  auto reader = TextReader::open("/proc/self/mem");
  if (!reader) GTEST_SKIP() << "/proc/self/mem cannot be opened here";
  EXPECT_EQ(reader->get(), -1);
  // The first failure marks the reader as ended, so this call answers without reading again.
  EXPECT_EQ(reader->get(), -1);
}

}  // namespace
}  // namespace platform
