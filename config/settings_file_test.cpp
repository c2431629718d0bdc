/*
 * Runs read_settings_file on small temporary files and compares what comes out: the outcome, the
 * console text byte for byte, and the settings as the text that describe makes of them. Expected
 * settings start from driver_defaults, go through with_base and get their differences from a
 * lambda, so a test names just what its file changes. The large table covers the parsing rules,
 * with and without a report. The tests after it cover the report's line notes, a file that can't
 * be opened, and a path that lies inside the settings being filled.
 */
#include "config/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "config/run_settings.h"
#include "testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;

/// A settings file with the given bytes.
class TempFile : public test_files::TempFile {
 public:
  // The class bears its base's name, so the base needs its namespace here: the bare name would
  // mean this class. The file name is fixed because the tests vary just the bytes.
  explicit TempFile(const std::string& bytes) : test_files::TempFile("zentrova.prm", bytes) {}
};

/// Every field, one per line, so that a failure shows which one differs.
std::string describe(const RunSettings& s) {
  // Settings are compared through this text, so a field of RunSettings that is left out here can
  // go wrong without a test failing. Add new fields here too.
  std::ostringstream out;
  out << "settings_file_path=" << s.settings_file_path << "\nfiles_base=" << s.files_base
      << "\narea_file_path=" << s.area_file_path << "\nall_files=" << s.all_files
      << "\nnew_files=" << s.new_files << "\ninf_files=" << s.inf_files << "\nheader=" << s.header
      << "\nfooter=" << s.footer << "\narea_header=" << s.area_header
      << "\narea_footer=" << s.area_footer << "\nno_desc=" << s.no_desc
      << "\nnew_days=" << s.new_days << "\nweb_files=" << s.web_files << "\nweb_header=" << s.web_header
      << "\nweb_footer=" << s.web_footer << "\nweb_code_page=" << s.web_code_page
      << "\ndesc_layout=" << static_cast<int>(s.desc_layout) << "\nall_files_zip=" << s.all_files_zip
      << "\nnew_files_zip=" << s.new_files_zip << "\nnew_header=" << s.new_header << "\nnew_footer=" << s.new_footer
      << "\nweb_link=" << s.web_link << "\nweb_page_files=" << s.web_page_files << "\nweb_title=" << s.web_title
      << "\n";
  return out.str();
}

/// The settings as the driver hands them over: defaults applied.
RunSettings driver_defaults() {
  // Just the two default paths are set; the other fields keep the values RunSettings itself begins
  // with. A reading that fails is expected to leave exactly this state.
  RunSettings s;
  s.settings_file_path = kDefaultSettingsFilePath;
  s.area_file_path = kDefaultAreaFilePath;
  return s;
}

/// driver_defaults() with FILESBASE set, then changed by `change`.
template <typename Change>
RunSettings with_base(const std::string& base, Change change) {
  // `change` runs last, so it sees the base already set and could replace it.
  RunSettings s = driver_defaults();
  s.files_base = base;
  change(s);
  return s;
}
// For files from which FILESBASE alone leaves a trace in the settings.
RunSettings with_base(const std::string& base) {
  return with_base(base, [](RunSettings&) {});
}

// These messages begin with a line feed instead of ending with one. A successful reading therefore
// prints kStart, one kUnknown for each reported line and a closing line feed; a reading without a
// base ends with kNoBase and no line feed after it.
constexpr const char* kStart = "\nparsing config-file ... ";
constexpr const char* kUnknown = "\nuknown keyword in configfile-line";
constexpr const char* kNoBase = "\nFILESBASE-Statement not configured";

// `what` is printed when a check fails and is the one hint to the case. The outcome comes last and
// defaults to ok, so that just the failing cases have to give it.
struct Case {
  const char* what;
  std::string file;
  RunSettings expected;
  std::string console;
  StepOutcome outcome = StepOutcome::ok;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(ReadSettingsFile, FillsTheSettings) {
  // Three characters for the drive and 66 letters, in upper case already, so folding the case
  // changes nothing and the expected value is this text plus one backslash.
  const std::string path69 = "C:\\" + repeat('P', 66);  // "FILESBASE " + 69 = 79 characters
  // 63 characters, of which the first 59 are kept, up to "Sysop da". With "NODESC " before it the
  // line has 70 characters, below the 79 of one read, so the cut comes from the text's own limit.
  const std::string long_nodesc = "Keine Beschreibung vorhanden, bitte fragen Sie den Sysop danach";
  // Each case gives the file's bytes, the expected settings and the expected console text. Some
  // files are measured to the 79 characters that one read takes: "WEBLINK " has 8, the address 20
  // and the letters d 51, which makes 79, so "/{F}" is left for the next read and reported as an
  // unknown keyword. Likewise "ALLFILES " and 70 letters A make 79, and the letters from B on
  // become a line of their own.
  const std::vector<Case> cases = {
      {"every keyword, CR LF line ends",
       "FILESBASE c:\\files\r\nFILESCONFIG c:\\vellmar\\file_areas\r\nALLFILES allfiles.txt\r\n"
       "NEWFILES newfiles.txt\r\nINFFILES files.inf\r\nAREAHEADER ahead.tpl\r\n"
       "AREAFOOTER afoot.tpl\r\nNODESC No description\r\nHEADER head.tpl\r\nFOOTER foot.tpl\r\n"
       "NEWDAYS 14\r\n",
       with_base("C:\\FILES\\",
                 [](RunSettings& s) {
                   // Path values are turned to upper case as a whole, directories included. Unlike
                   // FILESBASE, this one gets no backslash at its end.
                   s.area_file_path = "C:\\VELLMAR\\FILE_AREAS";
                   s.all_files = "ALLFILES.TXT";
                   s.new_files = "NEWFILES.TXT";
                   s.inf_files = "FILES.INF";
                   s.area_header = "AHEAD.TPL";
                   s.area_footer = "AFOOT.TPL";
                   // Text meant for readers keeps its case, unlike the file names around it.
                   s.no_desc = "No description";
                   s.header = "HEAD.TPL";
                   s.footer = "FOOT.TPL";
                   s.new_days = 14;
                 }),
       std::string(kStart) + "\n"},
      {"the web site's keywords",
       "FILESBASE b\nWEBFILES /srv/www/files\nWEBHEADER top.html\nWEBFOOTER bottom.html\n"
       "WebCodePage utf-8\nWEBLINK   https://bbs.example.org/files/{A}/{P}/{F}\nWEBPAGEFILES 500 pages\n"
       "WebTitle  The  Example Board\n",
       with_base("B\\",
                 [](RunSettings& s) {
                   // Forward slashes stay as written, and no separator is added at the end.
                   s.web_files = "/SRV/WWW/FILES";
                   s.web_header = "TOP.HTML";
                   s.web_footer = "BOTTOM.HTML";
                   s.web_code_page = "UTF-8";
                   // The address keeps its case, since the path of a URL may depend on it. The
                   // extra blanks before it are dropped, and the placeholders pass through unread.
                   s.web_link = "https://bbs.example.org/files/{A}/{P}/{F}";
                   // Kept as text, not as a number: the first word is taken and "pages" is dropped
                   // without a message.
                   s.web_page_files = "500";
                   // The title takes all its words, with each run of blanks shrunk to one, and
                   // keeps its case.
                   s.web_title = "The Example Board";
                 }),
       std::string(kStart) + "\n"},
      {"the lists' ZIP copies; a later line wins, and one without a value changes nothing",
       "FILESBASE b\nALLFILESZIP lists/all.zip\nNewFilesZip new.zip more\nALLFILESZIP\nNEWFILESZIP lists\\new.zip\n",
       with_base("B\\",
                 [](RunSettings& s) {
                   // The second ALLFILESZIP line has no value, so it causes the one kUnknown and
                   // leaves the first line's value standing.
                   s.all_files_zip = "LISTS/ALL.ZIP";
                   // The fourth line replaces NEW.ZIP from the second, whose extra word "more" was
                   // ignored.
                   s.new_files_zip = "LISTS\\NEW.ZIP";
                 }),
       std::string(kStart) + kUnknown + "\n"},
      {"the new-files list's own templates",
       "FILESBASE b\nNEWHEADER newhead.tpl\nnewfooter templates\\newfoot.tpl\n",
       with_base("B\\",
                 [](RunSettings& s) {
                   // The expected header and footer stay at their defaults: NEWHEADER and
                   // NEWFOOTER must not be taken for HEADER and FOOTER.
                   s.new_header = "NEWHEAD.TPL";
                   s.new_footer = "TEMPLATES\\NEWFOOT.TPL";
                 }),
       std::string(kStart) + "\n"},
      {"WEBLINK and WEBTITLE alone empty their texts; WEBPAGEFILES needs its value",
       "FILESBASE b\nWEBLINK x/{F}\nWEBLINK\nWEBTITLE Board\nWEBTITLE   \nWEBPAGEFILES 9\nWEBPAGEFILES\n",
       with_base("B\\", [](RunSettings& s) { s.web_page_files = "9"; }), std::string(kStart) + kUnknown + "\n"},
      {"a WEBLINK longer than a read is cut there, and its rest is a line of its own",
       "FILESBASE b\nWEBLINK https://example.org/" + repeat('d', 51) + "/{F}\n",
       with_base("B\\", [](RunSettings& s) { s.web_link = "https://example.org/" + repeat('d', 51); }),
       std::string(kStart) + kUnknown + "\n"},
      {"DESCLAYOUT in any case; the last line wins", "FILESBASE b\nDESCLAYOUT FLOW\ndescLayout keep\n",
       with_base("B\\", [](RunSettings& s) { s.desc_layout = DescLayout::keep; }), std::string(kStart) + "\n"},
      {"DESCLAYOUT FLOW after KEEP", "FILESBASE b\nDESCLAYOUT KEEP\nDESCLAYOUT FLOW\n", with_base("B\\"),
       std::string(kStart) + "\n"},
      {"a DESCLAYOUT value it does not know, or none, is reported and changes nothing",
       "FILESBASE b\nDESCLAYOUT KEEP\nDESCLAYOUT KEPT\nDESCLAYOUT\nDESCLAYOUT FLOWING\n",
       with_base("B\\", [](RunSettings& s) { s.desc_layout = DescLayout::keep; }),
       std::string(kStart) + kUnknown + kUnknown + kUnknown + "\n"},
      {"keywords in any case", "filesBase x:\\\nNewDays 3\nnodesc Nichts da\n",
       with_base("X:\\",
                 [](RunSettings& s) {
                   s.new_days = 3;
                   // The keyword matches in lower case, but the value is not folded with it.
                   s.no_desc = "Nichts da";
                 }),
       std::string(kStart) + "\n"},
      {"comments, empty and blank-only lines print nothing",
       "; settings\n\n   \nFILESBASE b\\\n;NEWDAYS 5\n\n", with_base("B\\"), std::string(kStart) + "\n"},
      {"FILESBASE with its backslash gets no second one", "FILESBASE d:\\base\\\n", with_base("D:\\BASE\\"),
       std::string(kStart) + "\n"},
      {"FILESBASE given twice: the second counts", "FILESBASE a\nFILESBASE b\n", with_base("B\\"),
       std::string(kStart) + "\n"},
      {"last line without line feed: NEWDAYS keeps both digits", "FILESBASE b\nNEWDAYS 14",
       with_base("B\\", [](RunSettings& s) { s.new_days = 14; }), std::string(kStart) + "\n"},
      {"last line without line feed: FILESBASE ending in a backslash", "FILESBASE c:\\base\\",
       with_base("C:\\BASE\\"), std::string(kStart) + "\n"},
      {"last line without line feed: FILESBASE ending in a letter", "FILESBASE c:\\base",
       with_base("C:\\BASE\\"), std::string(kStart) + "\n"},
      {"only the first word after the keyword counts",
       "FILESBASE b c\nALLFILES all.txt more.txt\nNEWDAYS 7 8\n",
       with_base("B\\",
                 [](RunSettings& s) {
                   // Words after the first are dropped silently: the expected console text has no
                   // kUnknown, though three lines carry an extra word.
                   s.all_files = "ALL.TXT";
                   s.new_days = 7;
                 }),
       std::string(kStart) + "\n"},
      {"NODESC keeps its case and takes all words, blanks shrunk",
       "FILESBASE b\nNODESC   Keine   Beschreibung  DA  \n",
       with_base("B\\", [](RunSettings& s) { s.no_desc = "Keine Beschreibung DA"; }),
       std::string(kStart) + "\n"},
      {"NODESC alone empties the text", "FILESBASE b\nNODESC text\nNODESC\n", with_base("B\\"),
       std::string(kStart) + "\n"},
      {"NODESC longer than 59 characters is cut", "FILESBASE b\nNODESC " + long_nodesc + "\n",
       with_base("B\\", [&](RunSettings& s) { s.no_desc = long_nodesc.substr(0, 59); }),
       std::string(kStart) + "\n"},
      {"NEWDAYS digits followed by letters", "FILESBASE b\nNEWDAYS 10days\n",
       with_base("B\\", [](RunSettings& s) { s.new_days = 10; }), std::string(kStart) + "\n"},
      {"NEWDAYS beginning with a letter gives 0", "FILESBASE b\nNEWDAYS 5\nNEWDAYS x5\n", with_base("B\\"),
       std::string(kStart) + "\n"},
      {"NEWDAYS negative", "FILESBASE b\nNEWDAYS -30\n",
       with_base("B\\", [](RunSettings& s) { s.new_days = -30; }), std::string(kStart) + "\n"},
      {"NEWDAYS beyond the range gives its end", "FILESBASE b\nNEWDAYS 99999999999\n",
       with_base("B\\", [](RunSettings& s) { s.new_days = 2147483647; }), std::string(kStart) + "\n"},
      {"an unknown keyword is reported and reading goes on",
       "FILESBASE b\nAREABEGIN\nALLFILES all.txt\n",
       with_base("B\\", [](RunSettings& s) { s.all_files = "ALL.TXT"; }),
       std::string(kStart) + kUnknown + "\n"},
      {"a tab between keyword and value makes one unknown word",
       "FILESBASE b\nNEWDAYS\t14\nALLFILES\tall.txt\n", with_base("B\\"),
       std::string(kStart) + kUnknown + kUnknown + "\n"},
      {"a semicolon after blanks is no comment", "FILESBASE b\n  ; remark\n", with_base("B\\"),
       std::string(kStart) + kUnknown + "\n"},
      {"a keyword without its value word is reported and changes nothing",
       "FILESBASE b\nALLFILES all.txt\nALLFILES\nNEWDAYS 4\nNEWDAYS   \nFILESBASE\n",
       with_base("B\\",
                 [](RunSettings& s) {
                   // A bare ALLFILES does not empty the earlier value, whereas a bare NODESC,
                   // WEBLINK or WEBTITLE does.
                   s.all_files = "ALL.TXT";
                   // Blanks after the keyword are no value either, so the 4 stays. The bare
                   // FILESBASE at the end likewise leaves the base at B\.
                   s.new_days = 4;
                 }),
       std::string(kStart) + kUnknown + kUnknown + kUnknown + "\n"},
      {"a line of 79 characters is read whole", "FILESBASE " + path69 + "\n", with_base(path69 + "\\"),
       std::string(kStart) + "\n"},
      {"a line of 100 characters is split after 79 characters",
       "FILESBASE b\nALLFILES " + repeat('A', 70) + "BCDEFGHIJKLMNOPQRSTU\n",
       with_base("B\\", [](RunSettings& s) { s.all_files = repeat('A', 70); }),
       std::string(kStart) + kUnknown + "\n"},
      {"a long line whose second part is a keyword line",
       "FILESBASE b\nNODESC " + repeat('x', 72) + "NEWDAYS 5\n",
       with_base("B\\",
                 [](RunSettings& s) {
                   // "NODESC " and 72 letters fill one read of 79 characters exactly; the text is
                   // then cut from 72 to 59.
                   s.no_desc = repeat('x', 59);
                   // The rest of the same long line starts with a known keyword, so it takes
                   // effect like a line of its own.
                   s.new_days = 5;
                 }),
       std::string(kStart) + "\n"},
      {"INFFILES is accepted without a message", "INFFILES x.inf\nFILESBASE b\n",
       with_base("B\\", [](RunSettings& s) { s.inf_files = "X.INF"; }), std::string(kStart) + "\n"},
      {"Ctrl-Z ends the file", "FILESBASE b\nNEWDAYS 3\x1a\nALLFILES all.txt\n",
       with_base("B\\", [](RunSettings& s) { s.new_days = 3; }), std::string(kStart) + "\n"},
      {"only comments and empty lines: FILESBASE is missing", "; nothing\n\n;FILESBASE b\n",
       driver_defaults(), std::string(kStart) + kNoBase, StepOutcome::failed},
      {"empty file: FILESBASE is missing", "", driver_defaults(), std::string(kStart) + kNoBase,
       StepOutcome::failed},
      {"without FILESBASE nothing that was read is kept", "ALLFILES all.txt\nFOO\nNEWDAYS 3\n",
       driver_defaults(), std::string(kStart) + kUnknown + kNoBase, StepOutcome::failed},
      {"FILESBASE without its value word is missing", "FILESBASE\n", driver_defaults(),
       std::string(kStart) + kUnknown + kNoBase, StepOutcome::failed},
  };
  // The checks in this loop are EXPECT, not ASSERT, so one failing case does not hide those after
  // it.
  for (const Case& c : cases) {
    TempFile file(c.file);
    // A caller that asks for a report gets the same reading and the same messages.
    for (const bool with_report : {false, true}) {
      // Settings, console and report are made anew for each reading, so the second can't pass on
      // values left by the first.
      RunSettings settings = driver_defaults();
      std::ostringstream console;
      SettingsReport report;
      EXPECT_EQ(read_settings_file(file.path(), settings, console, with_report ? &report : nullptr), c.outcome)
          << c.what;
      EXPECT_EQ(console.str(), c.console) << c.what;
      // The settings must still hold the default settings path, although another file was read:
      // the reader does not store the path it was given. For the failing cases this also proves
      // that values read before the failure were not handed over.
      EXPECT_EQ(describe(settings), describe(c.expected)) << c.what;
    }
  }
}

// The file has no FILESBASE, so the reading fails, and the report must still describe its lines.
TEST(ReadSettingsFile, ReportsWhatEachLineDid) {
  // With "NODESC " the line has 77 characters and fits in one read, so its `cut` mark can come
  // just from the limit on the text.
  const std::string long_nodesc(70, 'n');
  TempFile file("; comment\nallfile lists\\all.txt\nALLFILES /srv/my lists/all.txt\nNEWDAYS\n"
                "NODESC " + long_nodesc + "\n\nnewdays 14 days\nDESCLAYOUT wide\n");
  RunSettings settings = driver_defaults();
  std::ostringstream console;
  SettingsReport report;
  EXPECT_EQ(read_settings_file(file.path(), settings, console, &report), StepOutcome::failed);
  // Tells this failure from that of a file which could not be opened.
  EXPECT_TRUE(report.opened);
  struct Expected {
    std::size_t line_number;
    int keyword_index;
    bool applied;
    std::string unused_words;
    bool cut;
  };
  const std::vector<Expected> expected = {
      {2, -1, false, "", false},
      {3, 2, true, "lists/all.txt", false},
      {4, 10, false, "", false},
      {5, 7, true, "", true},
      {7, 10, true, "days", false},
      {8, 15, false, "", false},
  };
  // ASSERT, because the loop below indexes the notes by the expected count and would run past the
  // end of a shorter list.
  ASSERT_EQ(report.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const SettingsLineNote& note = report.lines[i];
    EXPECT_EQ(note.line.line_number, expected[i].line_number) << i;
    EXPECT_EQ(note.keyword_index, expected[i].keyword_index) << i;
    EXPECT_EQ(note.applied, expected[i].applied) << i;
    EXPECT_EQ(note.unused_words, expected[i].unused_words) << i;
    EXPECT_EQ(note.cut, expected[i].cut) << i;
  }
  // Without FILESBASE the settings stay as they were, but the report has what was read.
  EXPECT_EQ(describe(settings), describe(driver_defaults()));
  EXPECT_EQ(report.settings.all_files, "/SRV/MY");
  EXPECT_EQ(report.settings.new_days, 14);
  EXPECT_EQ(report.settings.no_desc, long_nodesc.substr(0, kMaxNoDescLength));
}

TEST(ReadSettingsFile, AMissingFileIsReportedWithItsPath) {
  // The test creates neither the directory nor the file, so opening must fail.
  const std::string path = (fs::path(testing::TempDir()) / "no_such_dir_zentrova" / "missing.prm").string();
  RunSettings settings = driver_defaults();
  std::ostringstream console;
  SettingsReport report;
  EXPECT_EQ(read_settings_file(path, settings, console, &report), StepOutcome::failed);
  // The message continues the line that kStart began. Nothing is said about FILESBASE, since no
  // line was read.
  EXPECT_EQ(console.str(), std::string(kStart) + "can't open config-file : " + path + "\n");
  EXPECT_FALSE(report.opened);
  EXPECT_EQ(describe(settings), describe(driver_defaults()));
}

TEST(ReadSettingsFile, ReadsThePathTheSettingsHold) {
  // The driver passes the settings' own path field; reading must not trip over it.
  TempFile file("FILESBASE b\nNEWDAYS 2\n");
  RunSettings settings = driver_defaults();
  // Set after driver_defaults, which puts the default path in this field.
  settings.settings_file_path = file.path();
  std::ostringstream console;
  // The first argument is a field of the second, so a reader that holds it by reference would see
  // it change when it resets or assigns the settings. Leaving out the report is allowed.
  ASSERT_EQ(read_settings_file(settings.settings_file_path, settings, console), StepOutcome::ok);
  EXPECT_EQ(settings.settings_file_path, file.path());
  EXPECT_EQ(settings.files_base, "B\\");
  EXPECT_EQ(settings.new_days, 2);
}

}  // namespace
