// The readers on the real description files of tests/realdata (see its README):
// each gives the entries that a person reads in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "maintenance/common/byte_text.h"
#include "maintenance/descriptions/descript_ion_parser.h"
#include "maintenance/descriptions/description_text.h"
#include "maintenance/descriptions/files_bbs_parser.h"
#include "maintenance/testing/test_support.h"

namespace {

// Reads one catalogue in four dialects and holds each against the same list of names, in the same
// order, and against the descriptions of the FILES.BBS version.
TEST(RealFiles, FourConventionsOfTheSameCatalogueGiveTheSameFiles) {
  const std::vector<std::string> names = bfds_1998_names();
  ASSERT_EQ(names.size(), 389u);
  // This name holds a blank, so the reader can only tell it from a name and a description with the
  // help of the directory's names. Without it in the list the test would not cover that case.
  ASSERT_NE(std::find(names.begin(), names.end(), "ADD2PATH BAT"), names.end());
  CaseFoldedNames directory;
  for (const std::string& name : names) directory.add(name);

  // FILES.BBS is also the first dialect of the loop, where its descriptions are compared with
  // themselves; the comparison tells something for the other three.
  const auto reference = parse_files_bbs(read_bytes(realdata_path("files-bbs/bfds-1998/FILES.BBS")), &directory);
  ASSERT_EQ(reference.size(), 389u);
  for (const char* dialect : {"FILES.BBS", "FILES.MAX", "FILES.BB2", "FILES.BB3"}) {
    SCOPED_TRACE(dialect);
    const auto entries =
        parse_files_bbs(read_bytes(realdata_path(std::string("files-bbs/bfds-1998/") + dialect)), &directory);
    // Has to be fatal, because the loop below uses the same index for the entries, the names and
    // the reference.
    ASSERT_EQ(entries.size(), 389u);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].name, names[i]);
      EXPECT_FALSE(entries[i].description.empty()) << names[i];
      // Compared through words_of and not as strings, so the dialects need not agree byte for
      // byte.
      EXPECT_EQ(words_of(entries[i].description), words_of(reference[i].description)) << names[i];
      if (std::string(dialect) == "FILES.MAX") {
        // A counter of 0 and no counter are different results: FILES.MAX has to give a value that
        // is zero, the other dialects no value at all.
        EXPECT_EQ(entries[i].downloads, 0) << names[i];
      } else {
        EXPECT_FALSE(entries[i].downloads.has_value()) << names[i];
      }
    }
  }
  const auto add2path = std::find_if(reference.begin(), reference.end(),
                                     [](const DescriptionEntry& e) { return e.name == "ADD2PATH BAT"; });
  ASSERT_NE(add2path, reference.end());
  EXPECT_EQ(add2path->description, "ADD TO PATH VARIABLE FROM A BAT FILE");
  const auto hwinfo = std::find_if(reference.begin(), reference.end(),
                                   [](const DescriptionEntry& e) { return e.name == "HWINF222.ZIP"; });
  ASSERT_NE(hwinfo, reference.end());
  // A byte above 0x7F must come through unchanged, as the reader hands on the file's bytes without
  // converting them.
  EXPECT_NE(hwinfo->description.find('\xf9'), std::string::npos);
}

// One entry picked as a sample: its name exactly as written, and its whole description, with '\n'
// between lines.
struct Spot {
  std::string name;
  std::string description;
};

// A real file and what is expected of it. The flag chooses the parser, the entry count is exact,
// and the spots are only samples, so a wrong description elsewhere in the file shows up only if it
// breaks one of the general checks.
struct RealFile {
  std::string path;
  bool descript_ion;
  std::size_t entries;
  std::vector<Spot> spots;
  std::vector<std::string> not_files = {};  ///< lines read as entries that name no file
};

// Runs a table of real files through the parser each one needs, then checks the count, the sampled
// entries, and some rules that hold for the entries of any list.
TEST(RealFiles, EachGivesTheEntriesAPersonReads) {
  const std::string pad(33, ' ');
  const std::vector<RealFile> files = {
      {"files-bbs/batpower-1991.bbs", false, 56,
       {{"BATHINTS.ZIP", "ALL \"novice\" and \"regular\" bathints."},
        {"BH_1.DOC", "BAT_HINT # 1 The COMMAND.COM command."},
        {"CHECKERR.ZIP",
         "Batch file to test ALL errorlevels 255-0 that are passed by an external program upon the termination "
         "condition.  (written by Marek Majewski)"},
        {"TEE2.ZIP", "Redirects STD output to a file/printer while still printing to STD output"},
        {"BAT2EX14.ZIP", "Convert Batch files to executable"}}},
      {"files-bbs/dv386-2012.bbs", false, 54,
       {{"!FILES", "List of files"}, {"!PRINTME", ""}, {"!README", "Installation instructions"}}},
      {"files-bbs/superhackerdocs-cp866.bbs", false, 131,
       {{"386.doc", "80386 processor manual (Russian)"},
        {"files.bbs", "Description File"}}},
      {"files-bbs/bfds-2010-excerpt.bbs", false, 300,
       {{"2all.zip",
         "2all v1.00\nThe premise behind this program is simple,\neveryone has their favorite archiving program\n"
         "and I thought it was about time that there\nwas a conversion program that would handle\nthem all and any "
         "future archivers that may\ncome along."},
        {"4btmutil.zip", "4DOS BTM's to save/restore 4DOS env.\nw/Windows & perform Once a day & once a week\nevents & more"}}},
      {"file-lists/bfdstape-1997.lst", false, 389,
       {{"2ALL.ZIP", "CONVERT ARCHIVES TO OTHER ARCHIVE\nTYPES IN B"},
        {"ADD2PATH BAT", "ADD TO PATH VARIABLE FROM A BAT FILE"}}},
      {"00-index/ti85-00_INDEX.TXT", false, 9,
       {{"HELLO.UUE", "Hello World! Program for ZShell"}, {"TAB2.85", "Table of values program for TI-85"}},
       {"Directory", "All"}},
      {"descript-ion/monsterbook-cp437.ion", true, 132,
       {{"_tesetmo.inc", "Fixeur de modification du tra\x8ctement de texte"},
        {"descript.ion", "DESCRIPT.ION"}}},
      {"descript-ion/dv386-2012.ion", true, 54, {{"!files", "List of files"}, {"!printme", ""}}},
      {"descript-ion/empty13-quoted.ion", true, 6,
       {{"EMPTY.ASM", "MASM source for Empty.com"}, {"file_id.diz", "precis of EMPTY"}}},
  };
  // One name is enough here: without it "ADD2PATH BAT" in the tape list would end at the blank and
  // "BAT" would go to the description.
  CaseFoldedNames catalogue;
  catalogue.add("ADD2PATH BAT");
  for (const RealFile& file : files) {
    SCOPED_TRACE(file.path);
    const std::string bytes = read_bytes(realdata_path(file.path));
    const auto entries = file.descript_ion ? parse_descript_ion(bytes) : parse_files_bbs(bytes, &catalogue);
    EXPECT_EQ(entries.size(), file.entries);
    for (const Spot& spot : file.spots) {
      const auto found = std::find_if(entries.begin(), entries.end(),
                                      [&](const DescriptionEntry& e) { return e.name == spot.name; });
      // Fatal, since the next line dereferences the iterator.
      ASSERT_NE(found, entries.end()) << spot.name;
      EXPECT_EQ(found->description, spot.description) << spot.name;
    }
    for (const DescriptionEntry& entry : entries) {
      // Descriptions must leave the parser already in normal form, so normalising them again may
      // not change a byte.
      EXPECT_EQ(entry.description, normalise_description(entry.description)) << entry.name;
      const bool expected_junk =
          std::find(file.not_files.begin(), file.not_files.end(), entry.name) != file.not_files.end();
      // A '=' or ':' in a name is a sign that a ruler or heading line was taken for an entry.
      EXPECT_TRUE(expected_junk || entry.name.find_first_of("=:") == std::string::npos) << entry.name;
    }
  }
}

// Checks the promise of cut_files_bbs: reading the parts one by one and joining the results gives
// the same entries as one read of the whole, line numbers included. Files in other formats are
// used too, since the two ways must agree on any bytes.
TEST(RealFiles, ReadInPartsEveryListGivesTheEntriesOfTheWhole) {
  CaseFoldedNames catalogue;
  for (const std::string& name : bfds_1998_names()) catalogue.add(name);
  int lists = 0;
  // Every real file, whatever it holds, read as a FILES.BBS.
  for (const std::string directory :
       {"files-bbs", "files-bbs/bfds-1998", "area-bfds", "file-lists", "00-index", "descript-ion", "file-id-diz"}) {
    for (const auto& item : std::filesystem::directory_iterator(realdata_path(directory))) {
      if (!item.is_regular_file()) continue;
      SCOPED_TRACE(item.path().string());
      ++lists;
      const std::string bytes = read_bytes(item.path().string());
      const std::vector<DescriptionEntry> whole = parse_files_bbs(bytes, &catalogue);
      // These are upper limits: a short file may be cut into fewer parts than asked for.
      for (std::size_t parts : {2u, 3u, 7u, 50u}) {
        std::vector<DescriptionEntry> entries;
        int lines_before = 0;
        for (const std::string_view part : cut_files_bbs(bytes, parts)) {
          const std::size_t first = entries.size();
          const int lines = read_files_bbs(part, &catalogue, collect_into(entries));
          for (std::size_t i = first; i < entries.size(); ++i) entries[i].line += lines_before;
          // Added only after this part's entries are shifted, because it is the offset of the next
          // part. The count returned by the reader covers lines that give no entry, which the last
          // entry's line number would miss.
          lines_before += lines;
        }
        // Must stop the test on a difference, as the loop below indexes both vectors by the size
        // of the whole.
        ASSERT_EQ(entries.size(), whole.size()) << parts << " parts";
        for (std::size_t i = 0; i < whole.size(); ++i) {
          ASSERT_EQ(entries[i].name, whole[i].name) << parts << " parts";
          ASSERT_EQ(entries[i].description, whole[i].description) << whole[i].name;
          ASSERT_EQ(entries[i].downloads, whole[i].downloads) << whole[i].name;
          ASSERT_EQ(entries[i].line, whole[i].line) << whole[i].name;
        }
      }
    }
  }
  // Keeps the test from passing on nearly empty directories, where the loops would have little or
  // nothing to compare.
  EXPECT_GE(lists, 60);
}

// Reads without directory names, so the entries have to be told apart by the form of their lines
// alone.
TEST(RealFiles, EveryEntryOfTheDateTimeSizeConventionHasItsDescription) {
  const auto entries = parse_files_bbs(read_bytes(realdata_path("files-bbs/bfds-2010-excerpt.bbs")));
  ASSERT_EQ(entries.size(), 300u);
  for (const DescriptionEntry& entry : entries) {
    EXPECT_FALSE(entry.description.empty()) << entry.name;
    // A line ending in " Bytes" would mean that the size column of the entry line had leaked into
    // the description.
    EXPECT_EQ(entry.description.find(" Bytes\n"), std::string::npos) << entry.name;
    EXPECT_NE(entry.description.front(), ' ') << entry.name;
  }
  const auto ewc = std::find_if(entries.begin(), entries.end(),
                                [](const DescriptionEntry& e) { return e.name == "ewc120.zip"; });
  ASSERT_NE(ewc, entries.end());
  // The 82 bytes are two box lines of 40 characters, each with its line end: 2 * 41. They begin
  // with '+' and '|', which also mark special lines in a FILES.BBS, and must still arrive as text.
  EXPECT_EQ(ewc->description.substr(0, 82),
            "+--------------------------------------+\n| ---- EWC -- ECHO WITH COLOR -------- |\n");
}

// Feeds the parser a text that is no list. It may well return entries, but none may match a name
// in the directory, so matching by name is what keeps such text from describing files.
TEST(RealFiles, AManualNamedDescriptIonDescribesNoFileOfItsDirectory) {
  const std::string directory = realdata_path("descript-ion");
  CaseFoldedNames names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.add(entry.path().filename().string());
  }
  const auto entries = parse_descript_ion(read_bytes(directory + "/grtool12-not-a-list.ion"));
  for (const DescriptionEntry& entry : entries) EXPECT_FALSE(names.contains(entry.name)) << entry.name;
}

// The expected normal form of one FILE_ID.DIZ: its number of lines, and the start of its first
// line, where empty means that nothing is checked.
struct Diz {
  std::string file;
  std::size_t lines;
  std::string first_line;
};

TEST(RealFiles, FileIdDizNormalForm) {
  const std::vector<Diz> dizzes = {
      {"krash-n64-cp437.diz", 12, ""},
      {"edandd-cp437.diz", 5, "\xb0\xb1\xb2\xdb"},
      {"nukemanson-utf8.diz", 18, ""},
      {"mysticmultitool-tabs.diz", 25, "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-="},
      {"upnews-pipes.diz", 11, "  .___ ___._______."},
      {"m410-bats-longline.diz", 1, ""},
      {"inter54-lf.diz", 9, ""},
  };
  for (const Diz& diz : dizzes) {
    SCOPED_TRACE(diz.file);
    const std::string raw = read_bytes(realdata_path("file-id-diz/" + diz.file));
    const std::string text = normalise_description(raw);
    // The normal form has no line end after its last line, so n line ends make n + 1 lines, and
    // the one-line file has none.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, static_cast<long>(diz.lines));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_EQ(text.find(" \n"), std::string::npos);
    EXPECT_NE(text.front(), '\n');
    EXPECT_NE(text.back(), '\n');
    // Compares only as many bytes as the expected text has; for an empty one, two empty strings
    // are compared.
    EXPECT_EQ(text.substr(0, diz.first_line.size()), diz.first_line);
    // The CRs are taken out of the raw text so that the comparison shows that normalising lost,
    // added and reordered no words.
    std::string without_cr = raw;
    without_cr.erase(std::remove(without_cr.begin(), without_cr.end(), '\r'), without_cr.end());
    EXPECT_EQ(words_of(text), words_of(without_cr));
  }
  const std::string mystic = normalise_description(read_bytes(realdata_path("file-id-diz/mysticmultitool-tabs.diz")));
  // Tabs inside the text are kept as they are and not expanded to blanks.
  EXPECT_EQ(std::count(mystic.begin(), mystic.end(), '\t'), 6);
  const std::string utf8 = normalise_description(read_bytes(realdata_path("file-id-diz/nukemanson-utf8.diz")));
  // These three bytes are the UTF-8 form of U+2500, a box-drawing line; they must stay together
  // and unconverted.
  EXPECT_NE(utf8.find("\xe2\x94\x80"), std::string::npos);
}

}  // namespace
