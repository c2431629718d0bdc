// Archives as a board of the 1990s carried them, made here by the real archivers, and
// the real archives of tests/realdata: their FILE_ID.DIZ and newest date through every
// reader; without the helpers; and damaged or hostile archives, which cost bounded time
// and memory.
#include "maintenance/archives/archive_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "maintenance/archives/helper_reading.h"
#include "maintenance/archives/reader_process.h"
#include "maintenance/descriptions/description_text.h"
#include "maintenance/testing/archive_writer.h"
#include "maintenance/testing/test_support.h"
#include "platform/file_descriptor.h"

extern char** environ;

namespace {

using Outcome = ArchiveContents::Outcome;

// 1994-05-06 and 1995-10-10, at noon UTC: the same calendar day in every usual zone.
constexpr std::int64_t kDizTime = 768225600;
constexpr std::int64_t kReadmeTime = 813326400;

std::string local_day(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  localtime_r(&time, &parts);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
  return text;
}

/// Runs `argv` in `directory`, its output thrown away; its exit status.
int run_in(const std::string& directory, const std::vector<std::string>& argv) {
  std::vector<std::string> texts = argv;
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

struct Archiver {
  const char* format;
  const char* package;    ///< the Debian package of the program
  std::string archive;    ///< the name of the archive it makes
  std::vector<std::string> command;  ///< the archive's name and the members' follow
  const char* diz;        ///< the FILE_ID.DIZ it holds, from realdata/file-id-diz
  bool paths;             ///< its archives hold directories and names longer than 8.3
};

const std::vector<Archiver>& archivers() {
  static const std::vector<Archiver> list = {
      {"ZIP", "zip", "T.ZIP", {"zip", "-q", "-X"}, "m410-bats-longline.diz", true},
      {"ARJ", "arj", "T.ARJ", {"arj", "a", "-y"}, "krash-n64-cp437.diz", true},
      {"ARC", "arc", "T.ARC", {"arc", "a"}, "inter54-lf.diz", false},
      {"LZH", "jlha-utils", "T.LZH", {"jlha", "a"}, "upnews-pipes.diz", true},
      {"7z", "p7zip-full", "T.7Z", {"7z", "a", "-bd", "-bso0", "-bsp0"}, "mysticmultitool-tabs.diz", true},
  };
  return list;
}

/// A member of an archive that a test makes: a file, or a directory when its path
/// ends in '/' (its content unused).
struct Member {
  std::string path;
  std::string content;
  std::int64_t modified;
};

/// The archive `archiver` makes in `dir` of `members`, named `name`, given to the
/// archiver in this order (a directory as a name of its own; its files follow it, and
/// its time is set after theirs); its path.
std::string make_archive(const Archiver& archiver, const TempDir& dir, const std::string& name,
                         const std::vector<Member>& members) {
  const std::string staging = dir / (name + "-members");
  std::filesystem::remove_all(staging);
  std::filesystem::create_directories(staging);
  std::vector<std::string> command = archiver.command;
  command.push_back(name);
  for (const Member& member : members) {
    const std::string path = staging + "/" + member.path;
    if (member.path.back() == '/') {
      std::filesystem::create_directories(path);
      command.push_back(member.path.substr(0, member.path.size() - 1));
    } else {
      std::filesystem::create_directories(std::filesystem::path(path).parent_path());
      write_bytes(path, member.content);
      set_modified(path, member.modified);
      command.push_back(member.path);
    }
  }
  for (const Member& member : members) {
    if (member.path.back() == '/') set_modified(staging + "/" + member.path, member.modified);
  }
  const int status = run_in(staging, command);
  EXPECT_EQ(status, 0) << archiver.command[0] << " (Debian package " << archiver.package
                       << ", installed by scripts/install-deps.sh) could not make " << name;
  const std::string made = dir / name;
  std::filesystem::rename(staging + "/" + name, made);
  return made;
}

/// The archive `archiver` makes in `dir` of a FILE_ID.DIZ and a newer README.TXT; its path.
std::string make_with(const Archiver& archiver, const TempDir& dir) {
  return make_archive(archiver, dir, archiver.archive,
                      {{"FILE_ID.DIZ", read_bytes(realdata_path(std::string("file-id-diz/") + archiver.diz)), kDizTime},
                       {"README.TXT", "Read me.\r\n", kReadmeTime}});
}

std::string expected_diz(const Archiver& archiver) {
  return normalise_description(read_bytes(realdata_path(std::string("file-id-diz/") + archiver.diz)));
}

/// A small DOS program's beginning, for self-extracting archives.
std::string dos_stub() { return "MZ" + std::string(1022, '\0'); }

/// Tools without any helper program, as on a machine without unar and unzip.
ArchiveTools no_helpers() {
  ArchiveTools tools;
  tools.reader_program = filebase_binary();
  return tools;
}

/// The helper programs installed here, with time enough for a loaded machine (the
/// bounds of time are tested apart, with small ones).
ArchiveTools installed_tools() {
  ArchiveTools tools = ArchiveTools::from_path();
  tools.reader_program = filebase_binary();
  tools.time = std::chrono::minutes(5);
  return tools;
}

/// `path` opened for reading, as the import opens what it reads.
platform::FileDescriptor opened(const std::string& path) {
  return platform::FileDescriptor(open(path.c_str(), O_RDONLY | O_CLOEXEC));
}

/// The deadline of a reading with `tools` that begins now.
Deadline deadline_of(const ArchiveTools& tools) { return std::chrono::steady_clock::now() + tools.time; }

TEST(ArchiveReader, ArchivesOfRealArchivers) {
  TempDir dir;
  ArchiveReader reader(installed_tools());
  for (const Archiver& archiver : archivers()) {
    SCOPED_TRACE(archiver.format);
    const std::string made = make_with(archiver, dir);
    // Under its own name, under a wrong one, and behind a DOS program as a
    // self-extracting archive (a ZIP's offsets then count from the program's start).
    const std::string wrong = dir / (std::string(archiver.format) + "-WRONG.ZIP");
    const std::string sfx = dir / (std::string(archiver.format) + "-SFX.EXE");
    std::filesystem::copy_file(made, wrong);
    write_bytes(sfx, dos_stub() + read_bytes(made));
    if (std::string(archiver.format) == "ZIP") {
      ASSERT_EQ(run_in(dir.path(), {"zip", "-q", "-A", sfx}), 0);
    }
    for (const std::string& path : {made, wrong, sfx}) {
      SCOPED_TRACE(path);
      const ArchiveContents contents = reader.read(path, true);
      EXPECT_EQ(contents.outcome, Outcome::found) << contents.reason;
      EXPECT_EQ(contents.description, expected_diz(archiver));
      EXPECT_FALSE(contents.description_cut);
      EXPECT_EQ(contents.newest_date, local_day(kReadmeTime));
    }
  }
  EXPECT_TRUE(reader.without_unar().empty());
}

TEST(ArchiveReader, AnArchiveIsDatedByItsOwnFilesNotByTheDescriptionsAddedToIt) {
  // A board or a collector adds a FILE_ID.DIZ or DESC.SDI to an archive long after its
  // files were made; neither they nor directories date it, at any depth and in any
  // case. An archive that holds nothing else is dated by them.
  constexpr std::int64_t kFile = 631195200;      // 1990-01-01, noon UTC
  constexpr std::int64_t kAdded = 1292414400;    // 2010-12-15, noon UTC
  constexpr std::int64_t kDirectory = 1420113600;  // 2015-01-01, noon UTC
  struct Case {
    const char* what;
    std::vector<Member> members;
    std::int64_t newest;
    bool needs_paths;  ///< directories or names longer than 8.3
  };
  const std::vector<Case> cases = {
      {"descriptions newer than the files",
       {{"FILE_ID.DIZ", "Described", kAdded}, {"README.TXT", "r", kFile}, {"desc.sdi", "d", kAdded + 86400}},
       kFile, false},
      {"descriptions and a directory deeper in",
       {{"README.TXT", "r", kFile}, {"DOCS/", "", kDirectory}, {"DOCS/File_Id.Diz", "deeper", kAdded},
        {"DOCS/Desc.Sdi", "d", kAdded}},
       kFile, true},
      {"nothing but descriptions", {{"FILE_ID.DIZ", "Described", kFile}, {"DESC.SDI", "d", kAdded}}, kAdded, false},
      {"a name that only ends like one", {{"MY_FILE_ID.DIZ", "m", kAdded}, {"FILE_ID.DIZ", "D", kFile}}, kAdded, true},
  };
  TempDir dir;
  ArchiveReader reader(installed_tools());
  int made = 0;
  for (const Archiver& archiver : archivers()) {
    for (const Case& c : cases) {
      if (c.needs_paths && !archiver.paths) continue;
      SCOPED_TRACE(std::string(archiver.format) + ": " + c.what);
      const std::string name = "D" + std::to_string(++made) + archiver.archive.substr(1);
      const ArchiveContents contents = reader.read(make_archive(archiver, dir, name, c.members), true);
      EXPECT_NE(contents.outcome, Outcome::broken_archive) << contents.reason;
      EXPECT_EQ(contents.newest_date, local_day(c.newest));
    }
  }
}

unsigned little_endian16(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

std::uint32_t little_endian32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

void put_little_endian32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

/// The ARJ `bytes` (as arj on Linux makes it: its members' times are Unix times) as
/// arj on DOS makes it: each member made on MS-DOS, its time the DOS date and time of
/// the local wall clock.
std::string as_made_on_dos(std::string bytes) {
  bool main_header = true;
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    const std::size_t size = little_endian16(bytes, at + 2);
    if (size == 0) break;
    const std::size_t header = at + 4;
    if (!main_header) {
      bytes[header + 3] = 0;  // MS-DOS
      const std::time_t unix_time = little_endian32(bytes, header + 8);
      std::tm local{};
      localtime_r(&unix_time, &local);
      put_little_endian32(bytes, header + 8,
                          static_cast<std::uint32_t>((local.tm_year - 80) << 25 | (local.tm_mon + 1) << 21 |
                                                     local.tm_mday << 16 | local.tm_hour << 11 | local.tm_min << 5 |
                                                     local.tm_sec / 2));
      put_little_endian32(bytes, header + size, crc32_of(std::string_view(bytes).substr(header, size)));
    }
    const std::size_t after = header + size + 4 + 2;  // its CRC, and the end of its extended headers
    at = main_header ? after : after + little_endian32(bytes, header + 12);
    main_header = false;
  }
  return bytes;
}

TEST(ArchiveReader, TheHelpersDatesAreExactInEveryZone) {
  // Members made half an hour after and before midnight, local time, under UTC and
  // under a zone half a day east. lsar prints times in UTC: ARJ times made on Unix as
  // the moments they are, and the DOS wall clocks of ARC, and of ARJ made on DOS, as
  // they are written. Each is the member's local date.
  const Archiver& arj = archivers()[1];
  const Archiver& arc = archivers()[2];
  for (const char* zone : {"UTC", "Pacific/Auckland"}) {
    SCOPED_TRACE(zone);
    const TimeZone in_zone(zone);
    std::tm day{};
    day.tm_year = 2001 - 1900;
    day.tm_mon = 2;
    day.tm_mday = 5;
    day.tm_isdst = -1;
    day.tm_min = 30;
    const std::int64_t after_midnight = std::mktime(&day);
    day.tm_hour = 23;
    day.tm_isdst = -1;
    const std::int64_t before_midnight = std::mktime(&day);
    TempDir dir;
    const ArchiveTools tools = installed_tools();
    ArchiveReader reader(tools);
    int made = 0;
    for (const std::int64_t time : {after_midnight, before_midnight}) {
      ASSERT_EQ(local_day(time), "2001-03-05");
      const std::vector<Member> members = {{"FILE_ID.DIZ", "Dated", time - 3600}, {"README.TXT", "x", time}};
      const std::string number = std::to_string(++made);
      const std::string arj_path = make_archive(arj, dir, "U" + number + ".ARJ", members);
      const std::string dos_arj_path = dir / ("D" + number + ".ARJ");
      write_bytes(dos_arj_path, as_made_on_dos(read_bytes(arj_path)));
      const std::string arc_path = make_archive(arc, dir, "C" + number + ".ARC", members);
      for (const std::string& path : {arj_path, dos_arj_path, arc_path}) {
        SCOPED_TRACE(path);
        const ArchiveContents contents = reader.read(path, true);
        EXPECT_EQ(contents.outcome, Outcome::found) << contents.reason;
        EXPECT_EQ(contents.newest_date, "2001-03-05");
      }
      // What the library reads, read by the helpers as well: a ZIP with and without
      // the extended timestamp, LZH headers of DOS time and of Unix time.
      const std::vector<std::pair<const char*, std::vector<std::string>>> others = {
          {"Z.ZIP", {"zip", "-q"}}, {"X.ZIP", {"zip", "-q", "-X"}}, {"L1.LZH", {"jlha", "a1"}},
          {"L2.LZH", {"jlha", "a2"}}};
      for (const auto& [name, command] : others) {
        SCOPED_TRACE(name);
        Archiver archiver = archivers()[0];
        archiver.command = command;
        const std::string path = make_archive(archiver, dir, number + name, members);
        const ArchiveContents helped = read_with_helpers(tools, opened(path).get(), true, deadline_of(tools));
        EXPECT_EQ(helped.outcome, Outcome::found) << helped.reason;
        EXPECT_EQ(helped.newest_date, "2001-03-05");
      }
    }
  }
}

TEST(ArchiveReader, FormatsThatOnlyTheHelpersReadWithoutThem) {
  TempDir dir;
  ArchiveReader reader(no_helpers());
  for (const Archiver& archiver : archivers()) {
    SCOPED_TRACE(archiver.format);
    const std::string made = make_with(archiver, dir);
    const ArchiveContents contents = reader.read(made, true);
    const std::string format = archiver.format;
    if (format == "ARJ" || format == "ARC") {
      EXPECT_EQ(contents.outcome, Outcome::needs_unar) << contents.reason;
      EXPECT_FALSE(contents.newest_date);
    } else {
      EXPECT_EQ(contents.outcome, Outcome::found) << contents.reason;
    }
  }
  // A ZIP member stored "shrunk": the library lists the archive but cannot unpack it.
  const std::string shrunk = realdata_path("area-bfds/tnport03.zip");
  const ArchiveContents tnport = reader.read(shrunk, true);
  EXPECT_EQ(tnport.outcome, Outcome::needs_unar) << tnport.reason;
  EXPECT_EQ(tnport.newest_date, "2005-07-03");

  // In path order, wherever the checkout and the temporary directory lie.
  std::vector<std::string> expected = {dir / "T.ARC", dir / "T.ARJ", shrunk};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(reader.without_unar(), expected);
  std::ostringstream out;
  std::ostringstream err;
  Console console(out, err, false, false);
  reader.report(console);
  EXPECT_EQ(err.str(), "filebase: warning: unar is not installed (Debian package unar); without it, no FILE_ID.DIZ "
                       "or date was read from " + expected[0] + ", " + expected[1] + ", " + expected[2] + "\n");
  EXPECT_TRUE(out.str().empty());
}

TEST(ArchiveReader, EveryArchiveOfARealAreaGivesItsFileIdDizAndTheDateOfItsOwnFiles) {
  // The newest date of each archive's members but its FILE_ID.DIZ, as unzip lists
  // them. In 37 of the 40 the FILE_ID.DIZ is newer: most were added in December 2010.
  const std::map<std::string, std::string> newest = {
      {"ERROUT.ZIP", "1999-10-26"},   {"browse2.zip", "1991-02-24"},  {"calcu.zip", "1998-04-18"},
      {"cmdow18.zip", "2014-12-30"},  {"cmpftime.zip", "1988-09-27"}, {"datefi20.zip", "1995-10-04"},
      {"datetime.zip", "2013-03-16"}, {"datfil12.zip", "1994-06-14"}, {"delage32.zip", "2004-02-19"},
      {"find23.zip", "2001-07-15"},   {"grade13.zip", "1996-11-15"},  {"grade15.zip", "1999-12-23"},
      {"inifil11.zip", "2002-11-17"}, {"ion2bbs.zip", "1998-12-19"},  {"julian2.zip", "1994-11-20"},
      {"kbsetup.zip", "1990-12-13"},  {"key-fa_2.zip", "1994-09-19"}, {"m.zip", "1994-01-23"},
      {"mfd12.zip", "2002-12-03"},    {"mute100.zip", "1995-11-04"},  {"neardate.zip", "1993-11-27"},
      {"netcpmv.zip", "2001-09-21"},  {"patchcrt.zip", "2003-02-22"}, {"popsmt04.zip", "2005-01-16"},
      {"pslc100.zip", "1995-11-07"},  {"renfl100.zip", "1996-09-17"}, {"speed.zip", "1994-09-13"},
      {"sweep162.zip", "1990-09-18"}, {"timerun3.zip", "1989-09-23"}, {"tnport03.zip", "2005-07-03"},
      {"tofix15.zip", "1999-12-23"},  {"uniq.zip", "1993-03-04"},     {"varget12.zip", "2003-02-17"},
      {"wait4_d.zip", "1998-01-04"},  {"wclip20.zip", "1999-05-16"},  {"wi.zip", "2000-04-20"},
      {"winconfg.zip", "1992-12-12"}, {"ycom10.zip", "1995-03-12"},   {"ynprompt.zip", "1994-09-14"},
      {"zip221.zip", "2002-12-03"}};
  ArchiveReader reader(installed_tools());
  std::set<std::string> read;
  for (const auto& entry : std::filesystem::directory_iterator(realdata_path("area-bfds"))) {
    if (entry.path().extension() != ".zip" && entry.path().extension() != ".ZIP") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string name = entry.path().filename().string();
    read.insert(name);
    const ArchiveContents contents = reader.read(entry.path().string(), true);
    EXPECT_EQ(contents.outcome, Outcome::found) << contents.reason;
    EXPECT_FALSE(contents.description.empty());
    const auto expected = newest.find(name);
    ASSERT_NE(expected, newest.end());
    EXPECT_EQ(contents.newest_date, expected->second);
  }
  EXPECT_EQ(read.size(), newest.size());
  // The one stored "shrunk" (PKZIP 1.x), which the library cannot unpack.
  const ArchiveContents tnport = reader.read(realdata_path("area-bfds/tnport03.zip"));
  EXPECT_EQ(tnport.description.substr(0, 43), "TNPORT - TelNet Interface for DOS - jul2005");
}

/// The beginning of a detached PGP signature (a version 3 signature packet), which
/// signing tools have stored as SIG/FILE_ID.DIZ.
std::string pgp_signature() {
  return std::string("\x89\x01\x15\x03\x05\x00\x35\x2e\x8c\x41\x96\x1d\x4b\x2e\x7a\x4d\x01\x01\x9a\x0c", 20) +
         std::string(120, '\xA5');
}

TEST(ArchiveReader, OnlyTheFileIdDizAtTheRootDescribesTheArchive) {
  // One deeper in belongs to what lies there, whatever it holds: a program's own, or a
  // signature named so.
  struct Case {
    const char* what;
    std::vector<Member> members;
    std::optional<std::string> described;  ///< nullopt: the archive has no FILE_ID.DIZ
  };
  const std::vector<Case> cases = {
      {"the first at the root, after deeper ones",
       {{"BATS/FILE_ID.DIZ", "deeper", kDizTime}, {"A/B/file_id.diz", "two down", kDizTime},
        {"README", "x", kReadmeTime}, {"File_Id.Diz", "root", kDizTime}, {"MY_FILE_ID.DIZ", "no", kDizTime}},
       "root"},
      {"none at the root",
       {{"SIG/FILE_ID.DIZ", pgp_signature(), kDizTime}, {"PROGRAM/FILE_ID.DIZ", "its own", kDizTime},
        {"README", "x", kReadmeTime}},
       std::nullopt},
  };
  TempDir dir;
  ArchiveTools tools = installed_tools();
  ArchiveReader reader(tools);
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::string>> members;
    for (const Member& member : c.members) members.emplace_back(member.path, member.content);
    std::vector<std::string> paths;
    for (ArchiveKind kind : {ArchiveKind::zip, ArchiveKind::tar_gz, ArchiveKind::seven_zip}) {
      paths.push_back(dir / ("library" + std::to_string(++made) + ".bin"));
      write_archive(paths.back(), kind, members);
    }
    // ARJ and the ZIP again through the helpers.
    const Archiver& arj = archivers()[1];
    paths.push_back(make_archive(arj, dir, "H" + std::to_string(++made) + ".ARJ", c.members));
    for (const std::string& path : paths) {
      for (bool want_date : {false, true}) {
        SCOPED_TRACE(path + (want_date ? " with its date" : ""));
        const ArchiveContents contents = reader.read(path, want_date);
        EXPECT_EQ(contents.outcome, c.described ? Outcome::found : Outcome::none) << contents.reason;
        EXPECT_EQ(contents.description, c.described.value_or(""));
      }
    }
    const ArchiveContents helped = read_with_helpers(tools, opened(paths[0]).get(), true, deadline_of(tools));
    EXPECT_EQ(helped.outcome, c.described ? Outcome::found : Outcome::none) << helped.reason;
    EXPECT_EQ(helped.description, c.described.value_or(""));
  }
}

TEST(ArchiveReader, AFileIdDizThatIsNotTextIsRefused) {
  // A signature stored as the FILE_ID.DIZ, through the library and the helpers alike;
  // the archive is still dated by its files.
  const std::vector<Member> members = {{"FILE_ID.DIZ", pgp_signature(), kDizTime}, {"README.TXT", "x", kReadmeTime}};
  TempDir dir;
  const ArchiveTools tools = installed_tools();
  ArchiveReader reader(tools);
  std::vector<std::string> paths;
  for (const Archiver& archiver : archivers()) {
    paths.push_back(make_archive(archiver, dir, "S" + archiver.archive, members));
  }
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    const ArchiveContents contents = reader.read(path, true);
    EXPECT_EQ(contents.outcome, Outcome::not_text) << contents.reason;
    EXPECT_EQ(contents.reason, "it holds NUL bytes");
    EXPECT_EQ(contents.description, "");
    EXPECT_EQ(contents.newest_date, local_day(kReadmeTime));
  }
  const ArchiveContents helped = read_with_helpers(tools, opened(paths[0]).get(), false, deadline_of(tools));
  EXPECT_EQ(helped.outcome, Outcome::not_text) << helped.reason;
  const std::optional<ArchiveContents> unzipped = unpack_with_unzip(
      tools, opened(paths[0]).get(), "FILE_ID.DIZ", static_cast<std::int64_t>(pgp_signature().size()), deadline_of(tools));
  ASSERT_TRUE(unzipped);
  EXPECT_EQ(unzipped->outcome, Outcome::not_text);
}

TEST(ArchiveReader, DamagedArchivesAndFilesThatAreNone) {
  TempDir dir;
  ArchiveReader reader(installed_tools());
  for (const Archiver& archiver : archivers()) {
    SCOPED_TRACE(archiver.format);
    const std::string whole = read_bytes(make_with(archiver, dir));
    const std::string cut = dir / ("CUT-" + archiver.archive);
    write_bytes(cut, whole.substr(0, whole.size() / 2));
    const ArchiveContents contents = reader.read(cut, true);
    EXPECT_EQ(contents.outcome, Outcome::broken_archive) << contents.reason;
    EXPECT_FALSE(contents.reason.empty());
  }
  struct Case {
    const char* name;
    std::string bytes;
    Outcome outcome;
  };
  const Case cases[] = {
      {"TEXT.ZIP", "This is text, not an archive.\r\n", Outcome::broken_archive},
      {"EMPTY.ARJ", "", Outcome::broken_archive},
      {"README.TXT", "Just text.\r\n", Outcome::not_an_archive},
      {"PROGRAM.EXE", dos_stub() + std::string(4096, '\x90'), Outcome::not_an_archive},
      {"NOTES.GZ", std::string("\x1F\x8B\x08\0\0\0\0\0", 8), Outcome::not_an_archive},
  };
  for (const Case& c : cases) {
    write_bytes(dir / c.name, c.bytes);
    const ArchiveContents contents = reader.read(dir / c.name);
    EXPECT_EQ(contents.outcome, c.outcome) << c.name << ": " << contents.reason;
  }
  EXPECT_EQ(reader.read(dir / "MISSING.ZIP").outcome, Outcome::broken_archive);
}

/// The offset of the `n`th (from 0) local header of the ZIP `bytes`.
std::size_t zip_local_header(const std::string& bytes, int n) {
  std::size_t at = bytes.find("PK\x03\x04");
  while (n-- > 0 && at != std::string::npos) at = bytes.find("PK\x03\x04", at + 4);
  return at;
}

TEST(ArchiveReader, AnArchiveThatTheLibraryRejectsGoesToTheHelpers) {
  // A ZIP whose first extra field says it is one byte longer than the member's extra
  // data: the library rejects it ("Extra data overflow"), lsar and unar read it whole.
  TempDir dir;
  Archiver zip_with_extra_fields = archivers()[0];
  zip_with_extra_fields.command = {"zip", "-q"};
  std::string bytes = read_bytes(make_archive(zip_with_extra_fields, dir, "X.ZIP",
                                              {{"FILE_ID.DIZ", "Grand utilities\r\n", kDizTime},
                                               {"README.TXT", "Read me.\r\n", kReadmeTime}}));
  const std::size_t header = zip_local_header(bytes, 0);
  ASSERT_NE(header, std::string::npos);
  const unsigned name_size = little_endian16(bytes, header + 26);
  const unsigned extra_size = little_endian16(bytes, header + 28);
  ASSERT_GE(extra_size, 4u) << "zip wrote no extra field";
  const std::size_t field = header + 30 + name_size;
  const unsigned overflowing = extra_size - 4 + 1;
  bytes[field + 2] = static_cast<char>(overflowing & 0xFF);
  bytes[field + 3] = static_cast<char>(overflowing >> 8);
  write_bytes(dir / "OVERFLOW.ZIP", bytes);

  const ArchiveContents library_only = ArchiveReader(no_helpers()).read(dir / "OVERFLOW.ZIP", true);
  EXPECT_EQ(library_only.outcome, Outcome::broken_archive);
  EXPECT_NE(library_only.reason.find("Extra data overflow"), std::string::npos) << library_only.reason;
  ArchiveReader reader(installed_tools());
  const ArchiveContents helped = reader.read(dir / "OVERFLOW.ZIP", true);
  EXPECT_EQ(helped.outcome, Outcome::found) << helped.reason;
  EXPECT_EQ(helped.description, "Grand utilities");
  EXPECT_EQ(helped.newest_date, local_day(kReadmeTime));

  // What the helpers do not read whole stays damaged, for the library's reason: a ZIP
  // cut after its first member, which lsar lists from the members' own headers, and
  // one whose FILE_ID.DIZ's data is damaged, which unar unpacks to nothing and ends well.
  const std::string whole = read_bytes(make_with(archivers()[0], dir));
  const std::size_t second = zip_local_header(whole, 1);
  ASSERT_NE(second, std::string::npos);
  std::string damaged_data = whole;
  const std::size_t diz_data = 30 + little_endian16(whole, 26) + little_endian16(whole, 28);
  damaged_data.replace(diz_data, 40, std::string(40, '\x55'));
  const std::pair<const char*, std::string> damaged[] = {{"CUT-AFTER-ONE.ZIP", whole.substr(0, second)},
                                                         {"DAMAGED-DIZ.ZIP", damaged_data}};
  for (const auto& [name, content] : damaged) {
    SCOPED_TRACE(name);
    write_bytes(dir / name, content);
    const ArchiveContents contents = reader.read(dir / name, true);
    EXPECT_EQ(contents.outcome, Outcome::broken_archive) << contents.reason;
    EXPECT_EQ(contents.reason, ArchiveReader(no_helpers()).read(dir / name, true).reason);
  }
}

TEST(ArchiveReader, AnIsoImageIsToldByItsMark) {
  // Its mark lies 32 KiB into it: a file named like an image without it goes to no reader.
  TempDir dir;
  write_archive(dir / "CD.ISO", ArchiveKind::iso9660, {{"FILE_ID.DIZ", "On a disc"}});
  write_bytes(dir / "TEXT.ISO", std::string(40000, 'x'));
  write_bytes(dir / "SHORT.ISO", "x");
  ArchiveReader reader(no_helpers());
  EXPECT_FALSE(reader.examine(AT_FDCWD, dir / "CD.ISO")) << "a reader's work";
  EXPECT_EQ(reader.read(dir / "CD.ISO").description, "On a disc");
  for (const char* name : {"TEXT.ISO", "SHORT.ISO"}) {
    const std::optional<ArchiveContents> examined = reader.examine(AT_FDCWD, dir / name);
    ASSERT_TRUE(examined) << name;
    EXPECT_EQ(examined->outcome, Outcome::not_an_archive) << name;
    EXPECT_EQ(reader.read(dir / name).outcome, Outcome::not_an_archive) << name;
  }
}

TEST(ArchiveReader, HostileArchivesCostBoundedTimeAndMemory) {
  TempDir dir;
  ArchiveTools tools = installed_tools();
  // A small output cap for the helpers, so that small archives show what it does.
  tools.limits.output_bytes = 4096;
  // 2,000 members, the FILE_ID.DIZ last: the library reads every header; lsar lists
  // the FILE_ID.DIZ alone, and its listing of every member is cut at the output cap,
  // which tells no date.
  std::vector<std::pair<std::string, std::string>> many;
  many.reserve(2001);
  for (int i = 0; i < 2000; ++i) many.emplace_back("F" + std::to_string(i), "");
  many.emplace_back("FILE_ID.DIZ", "Last of many");
  write_archive(dir / "MANY.ZIP", ArchiveKind::zip, many);
  ArchiveReader reader(tools);
  const ArchiveContents by_library = reader.read(dir / "MANY.ZIP", true);
  EXPECT_EQ(by_library.outcome, Outcome::found);
  EXPECT_EQ(by_library.description, "Last of many");
  const ArchiveContents by_helpers = read_with_helpers(tools, opened(dir / "MANY.ZIP").get(), true, deadline_of(tools));
  EXPECT_EQ(by_helpers.outcome, Outcome::found) << by_helpers.reason;
  EXPECT_EQ(by_helpers.description, "Last of many");
  EXPECT_FALSE(by_helpers.newest_date);

  // A bomb: a FILE_ID.DIZ of 4 MiB that packs into a few KiB. The library stops at
  // 64 KiB, a helper at its output cap.
  write_archive(dir / "BOMB.ZIP", ArchiveKind::zip,
                {{"FILE_ID.DIZ", std::string(4 << 20, 'A')}, {"README.TXT", "x"}});
  EXPECT_LT(std::filesystem::file_size(dir / "BOMB.ZIP"), 1u << 16);
  const std::pair<ArchiveContents, std::size_t> bombs[] = {
      {reader.read(dir / "BOMB.ZIP"), 65536},
      {read_with_helpers(tools, opened(dir / "BOMB.ZIP").get(), false, deadline_of(tools)), 4096}};
  for (const auto& [bomb, kept] : bombs) {
    EXPECT_EQ(bomb.outcome, Outcome::found) << bomb.reason;
    EXPECT_TRUE(bomb.description_cut);
    EXPECT_EQ(bomb.description.size(), kept);
  }

  // A reader whose time has run out stops, the library and the helpers alike.
  ArchiveTools no_time = no_helpers();
  no_time.time = std::chrono::milliseconds(0);
  const ArchiveContents slow = ArchiveReader(no_time).read(dir / "BOMB.ZIP");
  EXPECT_EQ(slow.outcome, Outcome::broken_archive);
  EXPECT_NE(slow.reason.find("took longer than 0 s"), std::string::npos) << slow.reason;
  no_time = tools;
  no_time.time = std::chrono::milliseconds(0);
  const ArchiveContents slow_helper =
      read_with_helpers(no_time, opened(dir / "BOMB.ZIP").get(), false, deadline_of(no_time));
  EXPECT_EQ(slow_helper.outcome, Outcome::broken_archive);
  EXPECT_NE(slow_helper.reason.find("took longer than 0 s"), std::string::npos) << slow_helper.reason;
}

/// A tar header (ustar) of a regular member.
std::string tar_header(const std::string& name, std::uint64_t size) {
  std::string header(512, '\0');
  const auto put = [&header](std::size_t at, const std::string& text) { header.replace(at, text.size(), text); };
  const auto octal = [](std::uint64_t value, int digits) {
    char text[24];
    std::snprintf(text, sizeof text, "%0*llo", digits, static_cast<unsigned long long>(value));
    return std::string(text);
  };
  put(0, name);
  put(100, "0000644");
  put(108, "0000000");
  put(116, "0000000");
  put(124, octal(size, 11));
  put(136, octal(1000000000, 11));
  put(148, "        ");
  header[156] = '0';
  put(257, std::string("ustar\0" "00", 8));
  unsigned sum = 0;
  for (const char c : header) sum += static_cast<unsigned char>(c);
  put(148, octal(sum, 6));
  header[154] = '\0';
  return header;
}

TEST(ArchiveReader, AReadingThatTakesTooLongEndsWithItsReader) {
  // A tar.bz2 of a member of 7 GiB of zeros, then the FILE_ID.DIZ: a few KiB of
  // concatenated bzip2 streams, all of which the library takes in at its first read
  // and then decodes for many seconds without asking for more. Its reader is ended
  // when the time (made small here) runs out, and the reason says so.
  constexpr std::size_t kChunk = std::size_t{40} << 20;
  constexpr std::uint64_t kChunks = 180;
  const std::string zeros = bzip2_stream(std::string(kChunk, '\0'));
  const std::string diz = "the real diz\r\n";
  std::string tail(diz);
  tail.resize(512, '\0');
  std::string bytes = bzip2_stream(tar_header("ZEROS.BIN", kChunks * kChunk));
  for (std::uint64_t i = 0; i < kChunks; ++i) bytes += zeros;
  bytes += bzip2_stream(tar_header("FILE_ID.DIZ", diz.size()) + tail + std::string(1024, '\0'));
  TempDir dir;
  write_bytes(dir / "SLOW.TBZ", bytes);
  EXPECT_LT(bytes.size(), std::size_t{64} << 10);

  ArchiveTools tools = no_helpers();
  tools.time = std::chrono::milliseconds(300);
  const ArchiveContents slow = ArchiveReader(tools).read(dir / "SLOW.TBZ");
  EXPECT_EQ(slow.outcome, Outcome::broken_archive);
  EXPECT_EQ(slow.reason, "took longer than 0.3 s");
  // The same archive cut after its first member's header is read at once.
  tools.time = std::chrono::minutes(5);
  write_bytes(dir / "HEAD.TBZ", bzip2_stream(tar_header("FILE_ID.DIZ", diz.size()) + tail + std::string(1024, '\0')));
  EXPECT_EQ(ArchiveReader(tools).read(dir / "HEAD.TBZ").description, "the real diz");
}

TEST(ArchiveReader, AReadingThatNeedsMoreMemoryThanAllowedFails) {
  if (!readers_limit_memory()) GTEST_SKIP() << "this build does not limit the readers' address space";
  TempDir dir;
  write_archive(dir / "SMALL.7Z", ArchiveKind::seven_zip_lzma2, {{"FILE_ID.DIZ", "the real diz\r\n"}});
  std::filesystem::copy_file(dir / "SMALL.7Z", dir / "HUGE.7Z");
  declare_lzma2_dictionary(dir / "HUGE.7Z", kLzma2Dictionary768MiB);

  ArchiveTools tools = installed_tools();
  tools.memory_bytes = std::size_t{160} << 20;
  ArchiveReader reader(tools);
  const ArchiveContents huge = reader.read(dir / "HUGE.7Z", true);
  EXPECT_EQ(huge.outcome, Outcome::broken_archive);
  EXPECT_EQ(huge.reason, "needs more memory than allowed: 160 MiB");
  // The next archive is read as ever, by a reader that has the memory it had.
  const ArchiveContents small = reader.read(dir / "SMALL.7Z", true);
  EXPECT_EQ(small.outcome, Outcome::found) << small.reason;
  EXPECT_EQ(small.description, "the real diz");
}

/// `line` numbered `count` times, one line each: a text that Deflate64 compresses.
std::string lines_of(const std::string& line, int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += line + " " + std::to_string(i) + "\n";
  return text;
}

TEST(ArchiveReader, NoMemberNameReachesAHelperAsAnOptionOrAPattern) {
  // ZIP archives of Deflate64, which the library cannot unpack: unzip or unar unpacks
  // the FILE_ID.DIZ. Their members are renamed in the archive's bytes (same length).
  // A FILE_ID.DIZ deeper in describes no archive, but unzip is still never given a
  // member's name that it would take for an option or a pattern.
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> members;  ///< name on disk, content
    std::vector<std::pair<std::string, std::string>> renamed;  ///< in the archive: from, to
    std::string member;  ///< the member named like a FILE_ID.DIZ, as the archive names it
    bool at_root;
  };
  // Of one length, so that only its name tells the right member from the wrong one.
  const std::string diz = lines_of("the real diz", 40);
  const std::string other = lines_of("another memb", 40);
  const std::vector<Case> cases = {
      {"a name that unzip takes for its option -d",
       {{"xd/FILE_ID.DIZ", diz}, {"OTHER.TXT", other}},
       {{"xd/FILE_ID.DIZ", "-d/FILE_ID.DIZ"}},
       "-d/FILE_ID.DIZ",
       false},
      {"two members of one name, which unzip unpacks both",
       {{"FILE_ID.DIY", diz}, {"FILE_ID.DIZ", other}},
       {{"FILE_ID.DIY", "FILE_ID.DIZ"}},
       "FILE_ID.DIZ",
       true},
      {"a name that unzip takes for a pattern",
       {{"[x]/FILE_ID.DIZ", diz}, {"x/FILE_ID.DIZ", other}},
       {},
       "[x]/FILE_ID.DIZ",
       false},
  };
  TempDir dir;
  const ArchiveTools tools = installed_tools();
  ArchiveReader reader(tools);
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string members = dir / ("members" + std::to_string(++made));
    std::vector<std::string> command = {"7z", "a", "-bd", "-bso0", "-bsp0", "-tzip", "-mm=Deflate64", "../D64.ZIP"};
    for (const auto& [name, content] : c.members) {
      std::filesystem::create_directories(std::filesystem::path(members + "/" + name).parent_path());
      write_bytes(members + "/" + name, content);
      command.push_back(name);
    }
    std::filesystem::remove(dir / "D64.ZIP");
    ASSERT_EQ(run_in(members, command), 0);
    std::string bytes = read_bytes(dir / "D64.ZIP");
    for (const auto& [from, to] : c.renamed) {
      for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
        bytes.replace(at, from.size(), to);
      }
    }
    write_bytes(dir / "D64.ZIP", bytes);
    const std::optional<ArchiveContents> unzipped = unpack_with_unzip(
        tools, opened(dir / "D64.ZIP").get(), c.member, static_cast<std::int64_t>(diz.size()), deadline_of(tools));
    if (c.at_root) {
      // The library lists it, and cannot unpack it: the helpers must.
      EXPECT_EQ(ArchiveReader(no_helpers()).read(dir / "D64.ZIP").outcome, Outcome::needs_unar);
      const ArchiveContents contents = reader.read(dir / "D64.ZIP");
      EXPECT_EQ(contents.outcome, Outcome::found) << contents.reason;
      EXPECT_EQ(contents.description, normalise_description(diz));
    } else {
      EXPECT_FALSE(unzipped) << unzipped->description;
      EXPECT_EQ(reader.read(dir / "D64.ZIP").outcome, Outcome::none);
    }
    if (unzipped) {
      EXPECT_EQ(unzipped->description, normalise_description(diz));
    }
  }
}

TEST(ArchiveReader, ReadsTheFileItOpenedNeverItsPathAgain) {
  // Opened in their directory, whose path then goes: every reader still reads them,
  // the helpers (ARJ through lsar and unar, a "shrunk" ZIP through unzip) too.
  TempDir dir;
  const std::string uploads = dir / "uploads";
  std::filesystem::create_directories(uploads);
  for (const Archiver& archiver : archivers()) {
    std::filesystem::rename(make_with(archiver, dir), uploads + "/" + archiver.archive);
  }
  std::filesystem::copy_file(realdata_path("area-bfds/tnport03.zip"), uploads + "/TNPORT03.ZIP");
  const platform::FileDescriptor directory(open(uploads.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(directory.valid());
  std::filesystem::rename(uploads, dir / "gone");
  ArchiveReader reader(installed_tools());
  for (const Archiver& archiver : archivers()) {
    const ArchiveContents contents = reader.read(directory.get(), archiver.archive, uploads + "/" + archiver.archive);
    EXPECT_EQ(contents.outcome, Outcome::found) << archiver.format << ": " << contents.reason;
    EXPECT_EQ(contents.description, expected_diz(archiver)) << archiver.format;
  }
  const ArchiveContents tnport = reader.read(directory.get(), "TNPORT03.ZIP", uploads + "/TNPORT03.ZIP");
  EXPECT_EQ(tnport.description.substr(0, 43), "TNPORT - TelNet Interface for DOS - jul2005");
}

}  // namespace
