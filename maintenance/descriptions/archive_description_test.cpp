// The FILE_ID.DIZ of archives: found whatever its case and nearest the root, in every
// format libarchive reads; members and archives that cannot be read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maintenance/descriptions/archive_description.h"
#include "maintenance/testing/archive_writer.h"
#include "maintenance/testing/test_support.h"

namespace {

using Outcome = ArchiveDescription::Outcome;

// One archive to write and what reading it must give; what names the case in a failure message.
struct Case {
  const char* what;
  ArchiveKind kind;
  std::vector<std::pair<std::string, std::string>> members;
  Outcome outcome;
  std::string text;
};

// The order of members matters in these cases: a deeper FILE_ID.DIZ stands before the root one, so
// a reader that stopped at the first match would fail. With C/ and D/ at the same depth, the first
// in the archive's order is expected.
TEST(ArchiveDescription, FindsTheFileIdDizNearestTheRoot) {
  const std::vector<Case> cases = {
      {"zip, at the root, CR LF and empty lines around", ArchiveKind::zip,
       {{"PROG.EXE", "MZ..."}, {"FILE_ID.DIZ", "\r\n  Title  \r\nText\r\n\r\n\x1a"}}, Outcome::found,
       "  Title\nText"},
      {"mixed case name", ArchiveKind::zip, {{"File_id.diz", "Mixed"}}, Outcome::found, "Mixed"},
      {"a deeper one first, the root one wins", ArchiveKind::zip,
       {{"BATS/FILE_ID.DIZ", "deeper"}, {"README", "x"}, {"file_id.diz", "root"}}, Outcome::found, "root"},
      {"of two in directories, the one with fewer above it", ArchiveKind::zip,
       {{"A/B/FILE_ID.DIZ", "two down"}, {"C/FILE_ID.DIZ", "one down"}, {"D/FILE_ID.DIZ", "also one down"}},
       Outcome::found, "one down"},
      {"a name that only ends like one is no FILE_ID.DIZ", ArchiveKind::zip,
       {{"MY_FILE_ID.DIZ", "no"}, {"FILE_ID.DIZ.BAK", "no"}}, Outcome::none, ""},
      {"no FILE_ID.DIZ", ArchiveKind::zip, {{"README.TXT", "text"}}, Outcome::none, ""},
      {"an empty FILE_ID.DIZ", ArchiveKind::zip, {{"FILE_ID.DIZ", "  \r\n"}}, Outcome::found, ""},
      {"tar.gz with ./ before the name", ArchiveKind::tar_gz, {{"./FILE_ID.DIZ", "tar text"}}, Outcome::found,
       "tar text"},
      {"7z", ArchiveKind::seven_zip, {{"x.bin", "1"}, {"FILE_ID.DIZ", "seven\nzip"}}, Outcome::found, "seven\nzip"},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The names end in .bin, so the format has to be recognised from the bytes;
    // read_archive_description does not ask is_archive_name.
    const std::string path = dir / ("archive" + std::to_string(++n) + ".bin");
    write_archive(path, c.kind, c.members);
    const ArchiveDescription got = read_archive_description(path);
    // The reason is printed on a mismatch, as it tells why libarchive refused the archive or
    // member.
    EXPECT_EQ(got.outcome, c.outcome) << got.reason;
    EXPECT_EQ(got.text, c.text);
  }
}

TEST(ArchiveDescription, OldCompressionMethodsOfRealArchives) {
  // The archive itself opens and lists its members; it is the method of the FILE_ID.DIZ that the
  // library lacks, hence member_unusable and not broken_archive.
  const ArchiveDescription shrunk = read_archive_description(realdata_path("area-bfds/tnport03.zip"));
  EXPECT_EQ(shrunk.outcome, Outcome::member_unusable);
  // Looks for a word of libarchive's own message, so a library that words it differently, or
  // learns to unpack the method, fails here.
  EXPECT_NE(shrunk.reason.find("shrinking"), std::string::npos) << shrunk.reason;
  EXPECT_TRUE(shrunk.text.empty());

  // Imploded and shrunk members beside a deflated FILE_ID.DIZ do not matter.
  for (const char* name : {"mfd12.zip", "popsmt04.zip", "sweep162.zip", "zip221.zip"}) {
    const ArchiveDescription diz = read_archive_description(realdata_path(std::string("area-bfds/") + name));
    EXPECT_EQ(diz.outcome, Outcome::found) << name << ": " << diz.reason;
    EXPECT_FALSE(diz.text.empty()) << name;
  }
}

TEST(ArchiveDescription, ArchivesThatCannotBeRead) {
  TempDir dir;
  const std::string whole = read_bytes(realdata_path("area-bfds/m.zip"));
  // A ZIP has its central directory at the end, so keeping the first 3000 bytes loses it along
  // with later member data.
  write_bytes(dir / "cut.zip", whole.substr(0, 3000));
  // Plain text that mentions file_id.diz on a line of its own: with the mtree format enabled it
  // could pass for a listing.
  write_bytes(dir / "text.zip", "hello, this is no archive\nfile_id.diz\n");
  // missing.zip is not written, so it covers the failure to open; the other two fail while being
  // recognised or read.
  for (const std::string& path : {dir / "cut.zip", dir / "text.zip", dir / "missing.zip"}) {
    const ArchiveDescription got = read_archive_description(path);
    EXPECT_EQ(got.outcome, Outcome::broken_archive) << path;
    EXPECT_FALSE(got.reason.empty()) << path;
  }
}

TEST(ArchiveDescription, ArchiveNames) {
  // h.tar.gz, j.tar.bz2, k.tar.xz and n.tar.zst pass through the compression list, which needs a
  // TAR before the last extension.
  for (const char* name : {"a.zip", "B.ZIP", "c.7z", "d.rar", "e.lzh", "f.LHA", "g.tar", "h.tar.gz", "i.TGZ",
                           "j.tar.bz2", "k.tar.xz", "l.cab", "m.iso", "n.tar.zst"}) {
    EXPECT_TRUE(is_archive_name(name)) << name;
  }
  // "zip" has no dot, ".zip" has nothing before its dot, b.gz lacks the inner TAR, and in
  // d.zip.txt the last extension decides.
  for (const char* name : {"zip", ".zip", "a.txt", "b.gz", "c.exe", "d.zip.txt", "e.arj", "FILE_ID.DIZ"}) {
    EXPECT_FALSE(is_archive_name(name)) << name;
  }
}

}  // namespace
