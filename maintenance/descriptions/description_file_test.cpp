// The readers of FILES.BBS and DESCRIPT.ION, the normal form of descriptions and the
// FILES.BBS that export writes, on small texts that show each convention.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "maintenance/common/text_lines.h"
#include "maintenance/descriptions/descript_ion_parser.h"
#include "maintenance/descriptions/description_text.h"
#include "maintenance/descriptions/files_bbs_parser.h"
#include "maintenance/descriptions/files_bbs_writer.h"
#include "maintenance/descriptions/written_date.h"

namespace {

struct Expected {
  // The default makes a case without a counter demand that none was read: a counter of 0 and no
  // counter are different results.
  Expected(std::string n, std::string d, std::optional<std::int64_t> dl = std::nullopt)
      : name(std::move(n)), description(std::move(d)), downloads(dl) {}
  std::string name;
  std::string description;
  std::optional<std::int64_t> downloads;
};

struct Case {
  const char* what;
  std::string input;
  std::vector<Expected> expected;
  // Names of the files in the directory; left empty, the parser is given no directory at all (see
  // parse_bbs).
  std::vector<std::string> directory = {};
};

void expect_entries(const Case& c, const std::vector<DescriptionEntry>& got) {
  SCOPED_TRACE(c.what);
  // A failed ASSERT leaves this function and not the calling test, so the indexing below stays in
  // range and the caller goes on with its next case.
  ASSERT_EQ(got.size(), c.expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, c.expected[i].name) << "entry " << i;
    EXPECT_EQ(got[i].description, c.expected[i].description) << "entry " << i;
    EXPECT_EQ(got[i].downloads, c.expected[i].downloads) << "entry " << i;
  }
}

// The set of names lives on this stack frame, which is enough: the parser uses it during the call,
// and the entries returned own their strings.
std::vector<DescriptionEntry> parse_bbs(const Case& c) {
  CaseFoldedNames names;
  for (const std::string& name : c.directory) names.add(name);
  // A null pointer, not an empty set, stands for a directory whose names are unknown.
  return parse_files_bbs(c.input, c.directory.empty() ? nullptr : &names);
}

TEST(FilesBbsParser, ReadsTheConventionsFoundInRealFiles) {
  // The indentation of description lines that stand below their entry line. The expected texts
  // lose exactly these 33 blanks; blanks beyond them belong to the line, as in "   centred".
  const std::string pad33(33, ' ');
  // In the tab case A.ZIP takes 5 columns and the tab leads to column 8, where the description
  // starts. One leading tab on a later line covers those 8 columns and goes; of two, the second
  // stays as text. Where a Ctrl-Z is followed by a letter, the literal is split, because a hex
  // escape would take the C of C.ZIP as another digit.
  const std::vector<Case> cases = {
      {"one blank after the name, '+' continuations without a blank",
       "2ALL.ZIP CONVERT ARCHIVES TO OTHER ARCHIVE\r\n+TYPES\r\nACD.ZIP Another\r\n+line two\r\n+line three\r\n",
       {{"2ALL.ZIP", "CONVERT ARCHIVES TO OTHER ARCHIVE\nTYPES"}, {"ACD.ZIP", "Another\nline two\nline three"}}},
      {"name padded to column 14, continuations indented 13",
       "2ALL.ZIP     CONVERT ARCHIVES\r\n             TYPES\r\n4BTMUTIL.ZIP 4DOS BTM's\r\n",
       {{"2ALL.ZIP", "CONVERT ARCHIVES\nTYPES"}, {"4BTMUTIL.ZIP", "4DOS BTM's"}}},
      {"download counters, continuations indented to the description after them",
       "2ALL.ZIP     [   0] CONVERT ARCHIVES\r\n                    TYPES\r\nB.ZIP [05] Two\r\nC.ZIP [ 12 ] Three\r\n",
       {{"2ALL.ZIP", "CONVERT ARCHIVES\nTYPES", 0}, {"B.ZIP", "Two", 5}, {"C.ZIP", "Three", 12}}},
      {"a size and a date before the description",
       "DOS622_1.ZIP   1100365   08-23-94  MS-DOS Version 6.22\r\n                                   Update Disks.\r\n",
       {{"DOS622_1.ZIP", "MS-DOS Version 6.22\nUpdate Disks."}}},
      {"date, time and size on the entry line, the description below it",
       "browse2.zip  12/15/2010 06:56 PM  8447 Bytes\r\n" + pad33 + "Full screen file pager\r\n" + pad33 +
           "   centred\r\ncalcu.zip  12/15/2010 06:57 PM  3497 Bytes\r\n" + pad33 + "A calculator\r\n",
       {{"browse2.zip", "Full screen file pager\n   centred"}, {"calcu.zip", "A calculator"}}},
      {"a box of DIZ art under an entry line without description stays whole",
       "ewc120.zip  12/15/2010 07:48 PM  25073 Bytes\n" + pad33 + "+-----+\n" + pad33 + "| EWC |\n" + pad33 +
           "+-----+\n",
       {{"ewc120.zip", "+-----+\n| EWC |\n+-----+"}}},
      {"'|' marker after a few blanks; the text after the marker is kept as it is",
       "FOO.ZIP      First line\n   | second\n|third\n",
       {{"FOO.ZIP", "First line\n second\nthird"}}},
      {"a number that is no date stays in the description",
       "A.ZIP 3 utilities for the UART\nB.ZIP 1995 calendar\nC.ZIP 12-31-95\nD.ZIP 2048 Bytes of fun\n",
       {{"A.ZIP", "3 utilities for the UART"}, {"B.ZIP", "1995 calendar"}, {"C.ZIP", ""},
        {"D.ZIP", "2048 Bytes of fun"}}},
      {"prose before the first entry, rulers between entries and section titles are comments",
       "\r\n This area holds examples.\r\n ------------------\r\n \r\nBATHINTS.ZIP ALL bathints.\r\n\r\n"
       " \"NOVICE\" BAT HINTS:\r\n\r\n            ------------------------\r\n"
       "BH_1.DOC     BAT_HINT # 1\r\n            ------------------------\r\nBH_2.DOC     BAT_HINT # 2\r\n",
       {{"BATHINTS.ZIP", "ALL bathints."}, {"BH_1.DOC", "BAT_HINT # 1"}, {"BH_2.DOC", "BAT_HINT # 2"}}},
      {"an empty line ends an entry: an indented line after it is a comment",
       "A.ZIP        One\n\n             Centred title\nB.ZIP        Two\n",
       {{"A.ZIP", "One"}, {"B.ZIP", "Two"}}},
      {"lines starting with '-' or '=' are rulers; a marker with no entry open is a comment",
       "Directory of files\n==================\n+ stray\n- a remark\nA.ZIP One\n",
       {{"Directory", "of files"}, {"A.ZIP", "One"}}},
      {"Ctrl-Z ends the file; LF alone ends lines as well as CR LF",
       "A.ZIP One\n+more\r\nB.ZIP Two\x1a" "C.ZIP garbage after the end\n",
       {{"A.ZIP", "One\nmore"}, {"B.ZIP", "Two"}}},
      {"quoted names hold blanks; blanks only make an empty description",
       "\"MY FILE.TXT\"  A text\n\"\"  no name\n!PRINTME                 \nX.ZIP\n",
       {{"MY FILE.TXT", "A text"}, {"!PRINTME", ""}, {"X.ZIP", ""}}},
      {"tabs separate the name and indent continuations (to the next multiple of 8)",
       "A.ZIP\tTabbed description\n\tsecond line\n\t\tdeeper\n",
       {{"A.ZIP", "Tabbed description\nsecond line\n\tdeeper"}}},
      {"empty continuation lines inside stay, trailing blanks and empty last lines go",
       "A.ZIP top   \n+\n+bottom  \n+\n+   \n",
       {{"A.ZIP", "top\n\nbottom"}}},
      {"a long line is one description", "LONG.ZIP " + std::string(500, 'x') + "\n",
       {{"LONG.ZIP", std::string(500, 'x')}}},
      {"bytes of any code page stay as they are", "HW.ZIP \xf9 bullet \x91\xe2\n+\xb0\xb1\xb2\xdb\n",
       {{"HW.ZIP", "\xf9 bullet \x91\xe2\n\xb0\xb1\xb2\xdb"}}},
      {"a name with a blank in it, told by the directory's names",
       "ADD2PATH BAT ADD TO PATH\nADD2PATH BAT [   0] ADD TO PATH\nOTHER.ZIP BAT file\n",
       {{"ADD2PATH BAT", "ADD TO PATH"}, {"ADD2PATH BAT", "ADD TO PATH", 0}, {"OTHER.ZIP", "BAT file"}},
       {"ADD2PATH BAT", "OTHER.ZIP", "OTHER.ZIP BAT"}},
      {"without the directory's names the first word is the name", "ADD2PATH BAT ADD TO PATH\n",
       {{"ADD2PATH", "BAT ADD TO PATH"}}},
  };
  // Among the cases with a directory, OTHER.ZIP BAT shows the order of choice: both OTHER.ZIP and
  // OTHER.ZIP BAT are files there, and the first word alone wins because it is a file's name by
  // itself.
  for (const Case& c : cases) expect_entries(c, parse_bbs(c));
}

// A line that begins with '-' or '+' stays a ruler, comment or continuation also when
// its first word names a file of the directory, and is told to the caller.
TEST(FilesBbsParser, TellsOfRulersAndContinuationsThatNameAFile) {
  // A copy of what the reader tells about such a line, with strings of its own so that it can be
  // compared after the reading is over.
  struct NameLike {
    int line;
    std::string name;
    // The name of the open entry that the line continues; empty for a ruler or for a marker with
    // no entry open.
    std::string continues;
    // Comparing two vectors of these needs an equality operator.
    bool operator==(const NameLike&) const = default;
  };
  // expected holds the entries, told the lines reported beside them; both come from a single
  // reading.
  struct Told {
    const char* what;
    std::string input;
    std::vector<Expected> expected;
    std::vector<NameLike> told;
  };
  // The names start with characters that also mark rulers and continuations. =EQ.ZIP is here to
  // show that a line starting with '=' is not told although it names a file, and -MY FILE.TXT that
  // a name may reach past the first word.
  const std::vector<std::string> directory = {"A.ZIP", "-README.TXT", "+PLUS.ZIP", "-MY FILE.TXT", "=EQ.ZIP"};
  const std::vector<Told> cases = {
      {"a ruler that names a file",
       "-README.TXT  Read me first\nA.ZIP One\n", {{"A.ZIP", "One"}}, {{1, "-README.TXT", ""}}},
      {"the name ignoring case, and widened by the words after it as for an entry",
       "-readme.txt\n-MY FILE.TXT  text\n", {}, {{1, "-readme.txt", ""}, {2, "-MY FILE.TXT", ""}}},
      {"a continuation that names a file",
       "A.ZIP One\n+PLUS.ZIP A plus\n", {{"A.ZIP", "One\nPLUS.ZIP A plus"}}, {{2, "+PLUS.ZIP", "A.ZIP"}}},
      {"a marker with no entry open that names a file",
       "+PLUS.ZIP A plus\n", {}, {{1, "+PLUS.ZIP", ""}}},
      {"rulers, markers and indented lines that name no file, and other first bytes, are not told",
       "----------\n-README\nA.ZIP One\n+more\n +PLUS.ZIP indented\n=EQ.ZIP ruler\n",
       {{"A.ZIP", "One\nmore\nPLUS.ZIP indented"}}, {}},
      {"a quoted name is an entry", "\"-README.TXT\" Read me\n", {{"-README.TXT", "Read me"}}, {}},
  };
  CaseFoldedNames names;
  for (const std::string& name : directory) names.add(name);
  for (const Told& c : cases) {
    const CaseFoldedNames* const known = &names;
    // The braces need one common type for both elements, hence the cast of nullptr and the pointer
    // to const above.
    for (const CaseFoldedNames* given : {known, static_cast<const CaseFoldedNames*>(nullptr)}) {
      std::vector<DescriptionEntry> entries;
      std::vector<NameLike> told;
      // The second callback receives the name-like lines, while the first collects entries; the
      // copies outlive the call.
      read_files_bbs(c.input, given, collect_into(entries), [&told](const NameLikeLine& line) {
        told.push_back({line.line, std::string(line.name), std::string(line.continues)});
      });
      // The lines are read alike with and without the directory's names; only with
      // them are they told.
      expect_entries(Case{c.what, c.input, c.expected}, entries);
      // Without the directory's names the expectation is an empty list, whatever the case says.
      EXPECT_TRUE(told == (given != nullptr ? c.told : std::vector<NameLike>{})) << c.what;
    }
  }
}

/// The entries of `bytes` read in parts (cut_files_bbs), renumbered as lines of the whole.
std::vector<DescriptionEntry> read_in_parts(std::string_view bytes, std::size_t parts, const CaseFoldedNames* names) {
  // Gathers the entries of all parts in order, so that the result can be compared with one reading
  // of the whole text.
  std::vector<DescriptionEntry> entries;
  std::string joined;
  int lines_before = 0;
  for (const std::string_view part : cut_files_bbs(bytes, parts)) {
    joined += part;
    const std::size_t first = entries.size();
    const int lines = read_files_bbs(part, names, collect_into(entries));
    for (std::size_t i = first; i < entries.size(); ++i) entries[i].line += lines_before;
    lines_before += lines;
  }
  // The parts must join to the text up to the Ctrl-Z, with nothing lost, repeated or reordered at
  // the cuts.
  EXPECT_EQ(joined, text_before_end_of_file(bytes)) << "the parts are the text";
  return entries;
}

// Stricter than expect_entries in one point: line numbers are compared too, which checks the
// renumbering in read_in_parts.
void expect_same_entries(const std::vector<DescriptionEntry>& got, const std::vector<DescriptionEntry>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].name, expected[i].name) << "entry " << i;
    EXPECT_EQ(got[i].description, expected[i].description) << "entry " << i;
    EXPECT_EQ(got[i].downloads, expected[i].downloads) << "entry " << i;
    EXPECT_EQ(got[i].line, expected[i].line) << "entry " << i;
  }
}

// A part is read without knowledge of the one before it, so a cut between an entry and its
// continuation would lose or misread lines. Comparing with one reading of the whole finds such
// cuts without stating where they should fall.
TEST(FilesBbsParser, PartsReadApartGiveTheEntriesOfTheWhole) {
  // Lines of every kind, mixed at random into texts that are cut into 2 to 9 parts.
  const std::vector<std::string> lines = {
      "A.ZIP Plain entry", "B.ZIP     [  3] Counter, padded", "C.ZIP  1100365  08-23-94  Size and date",
      "\"D E.TXT\" Quoted name", "ADD2PATH BAT Name with a blank", "E.ZIP", "+plus continuation",
      "|pipe continuation", "          indented continuation", "      less indented", "   + marker after blanks",
      "\tTabbed", "", "   ", "-------- ruler", "=====", "\"\" empty quotes", "\rF.ZIP carriage return first",
      "G.ZIP with\rinner return", "+", "H.ZIP \x04 odd bytes \xb0\xb1",
  };
  CaseFoldedNames names;
  // D E.TXT and ADD2PATH BAT have a blank inside, so reading with these names can split a line
  // differently from reading without them.
  for (const char* name : {"A.ZIP", "D E.TXT", "ADD2PATH BAT", "F.ZIP"}) names.add(name);
  // The seed is fixed and the sequence of mt19937 is set by the standard, so a failing text comes
  // up again in the next run.
  std::mt19937 random(7);
  for (int text = 0; text < 200; ++text) {
    std::string bytes;
    // From 0 to 39 lines, so empty texts and texts with fewer lines than parts occur as well.
    const std::size_t count = random() % 40;
    for (std::size_t i = 0; i < count; ++i) {
      bytes += lines[random() % lines.size()];
      bytes += random() % 2 == 0 ? "\r\n" : "\n";
    }
    // About one text in four gets a Ctrl-Z somewhere. The + 1 allows a place after the last byte
    // and avoids a remainder by zero for an empty text.
    if (random() % 4 == 0) bytes.insert(random() % (bytes.size() + 1), "\x1a");
    // Taking off the last byte leaves a last line without its end, or with a carriage return
    // alone. pop_back on an empty string is undefined, hence the check.
    if (random() % 4 == 0 && !bytes.empty()) bytes.pop_back();
    // Prints the bytes with escapes, so the line ends and control characters of a failing text can
    // be read.
    SCOPED_TRACE(testing::PrintToString(bytes));
    const CaseFoldedNames* const directories[] = {nullptr, &names};
    for (const CaseFoldedNames* given : directories) {
      // The single reading serves as the reference for the eight ways of cutting that follow.
      const std::vector<DescriptionEntry> whole = parse_files_bbs(bytes, given);
      for (std::size_t parts = 2; parts <= 9; ++parts) expect_same_entries(read_in_parts(bytes, parts, given), whole);
    }
  }
}

/// `lf` with every line feed written as `line_end`.
std::string with_line_ends(const std::string& lf, const std::string& line_end) {
  // Builds a new string because one line feed may become several bytes.
  std::string text;
  for (char c : lf) text += c == '\n' ? line_end : std::string(1, c);
  return text;
}

TEST(FilesBbsParser, LineEndsDoNotChangeTheResult) {
  const std::string lf = "2ALL.ZIP     CONVERT\n             TYPES\nB.ZIP        [ 3] Two\n+more\n\nC.ZIP Three\n";
  const auto a = parse_files_bbs(lf);
  ASSERT_EQ(a.size(), 3u);
  for (const char* line_end : {"\r\n", "\r", "\r\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(line_end));
    // The added Ctrl-Z must not change anything either, as it stands after the last line end.
    const auto b = parse_files_bbs(with_line_ends(lf, line_end) + "\x1a");
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].name, b[i].name);
      EXPECT_EQ(a[i].description, b[i].description);
      EXPECT_EQ(a[i].line, b[i].line);
    }
    // A large file of such lines is read in parts to the same entries.
    std::string large;
    while (large.size() < 3 * 1024 * 1024) large += with_line_ends(lf, line_end);
    // More than one part has to come back also when the text has carriage returns alone, so the
    // cutting cannot depend on finding a line feed.
    EXPECT_GT(cut_files_bbs(large, 3).size(), 1u);
  }
  // DESCRIPT.ION and FILE_ID.DIZ texts with carriage returns alone.
  const auto ion = parse_descript_ion("a.zip First\rb.zip Second\r");
  // Had the lone carriage return not ended the line, b.zip would have become part of the first
  // description.
  ASSERT_EQ(ion.size(), 2u);
  EXPECT_EQ(ion[1].name, "b.zip");
  EXPECT_EQ(ion[1].description, "Second");
  // Two returns in a row leave one empty line between the texts, and the return at the very end
  // adds none.
  EXPECT_EQ(normalise_description("DIZ line one\rline two\r\rafter an empty one\r"),
            "DIZ line one\nline two\n\nafter an empty one");
}

// The flag tells whether text was lost, not whether the input was longer than the limit: blanks
// that would be dropped anyway do not set it.
TEST(DescriptionText, ADescriptionIsCutAtItsLongestAndSaysSo) {
  const std::string line(1000, 'x');
  struct Cut {
    const char* what;
    std::string text;
    // Length of the result, after trailing blanks are dropped.
    std::size_t length;
    bool cut;
  };
  std::string many_lines;
  // Joined by line feeds, the 70 lines make 70 * 1000 + 69 = 70069 bytes; the case needs
  // kLongestDescription to be smaller than that.
  for (int i = 0; i < 70; ++i) many_lines += line + "\r\n";
  // In the case cut in blanks, the limit falls after two of the five blanks. Those two are then
  // trailing and go, which gives kLongestDescription - 2, and the lost y sets the flag. The NUL
  // case passes a length of 6 because a string built from the bare literal would stop before the
  // NUL.
  const std::vector<Cut> cases = {
      {"exactly the longest", std::string(kLongestDescription, 'x'), kLongestDescription, false},
      {"one byte more", std::string(kLongestDescription + 1, 'x'), kLongestDescription, true},
      {"trailing blanks beyond it are no loss", std::string(kLongestDescription, 'x') + "   ", kLongestDescription,
       false},
      {"many lines", many_lines, kLongestDescription, true},
      {"cut in blanks, which go", std::string(kLongestDescription - 2, 'x') + "     y", kLongestDescription - 2, true},
      {"a long line after a NUL is not read", std::string("short\0", 6) + std::string(100000, 'x'), 5, false},
  };
  for (const Cut& c : cases) {
    // Set anew for each case, so a flag left from an earlier one cannot hide a missing result.
    bool cut = false;
    const std::string text = normalise_description(c.text, &cut);
    EXPECT_EQ(text.size(), c.length) << c.what;
    EXPECT_EQ(cut, c.cut) << c.what;
  }
  // The FILES.BBS and DESCRIPT.ION readers cut an entry and mark it.
  const std::string huge = "BIG.ZIP " + std::string(100000, 'b') + "\r\n+more\r\nSMALL.ZIP small\r\n";
  const auto entries = parse_files_bbs(huge);
  ASSERT_EQ(entries.size(), 2u);
  // The first line alone fills the limit, so the continuation "more" must add nothing.
  EXPECT_EQ(entries[0].description, std::string(kLongestDescription, 'b'));
  EXPECT_TRUE(entries[0].cut);
  // The mark belongs to one entry and must not carry over to the next.
  EXPECT_FALSE(entries[1].cut);
  const auto ion = parse_descript_ion("BIG.ZIP " + std::string(100000, 'b') + "\n");
  ASSERT_EQ(ion.size(), 1u);
  EXPECT_TRUE(ion[0].cut);
}

TEST(TextLines, ReadsLinesInTextMode) {
  // A line end closes a line and does not open another: "one\ntwo\n" gives two lines, not three.
  // In "last\n\r" the return closes a second, empty line. Unlike in a description, a NUL does not
  // end the text here; the length 9 given to the string keeps it and the bytes after it.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"", {}},
      {"one", {"one"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"\n\n", {"", ""}},
      {"one\rtwo\r", {"one", "two"}},        // a carriage return alone ends a line
      {"a\r\rb\rc", {"a", "", "b", "c"}},
      {"a\r\r\nb\r\r\r\nc", {"a", "b", "c"}},  // returns before a line feed belong to it
      {"\r\n\r\r\n", {"", ""}},
      {"mixed\r\nends\rof\nlines", {"mixed", "ends", "of", "lines"}},
      {"last\n\r", {"last", ""}},
      {"end\x1a\nafter\n", {"end"}},       // Ctrl-Z ends the text
      {"\x1a", {}},
      {std::string("nul\0kept\n", 9), {std::string("nul\0kept", 8)}},
  };
  for (const auto& [text, expected] : cases) {
    std::vector<std::string> got;
    TextLines lines(text);
    // The copy is what is compared, so the vector does not depend on what next does with its view.
    for (std::string_view line; lines.next(line);) got.emplace_back(line);
    EXPECT_EQ(got, expected) << testing::PrintToString(text);
  }
}

// The result is the line on which the unread text starts, from 1, and 0 when nothing but padding
// follows the mark.
TEST(TextLines, TextAfterTheEndOfFileMarkIsFoundWithItsLine) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"no mark\n", 0},
      {"A.ZIP one\r\n\x1a", 0},
      {"A.ZIP one\r\n\x1a\x1a\x1a\0\0 \t\r\n", 0},  // padding to the end of a record
      {"A.ZIP one\r\n\x1a" "B.ZIP two\r\n", 2},
      {"A.ZIP one\x1a" "B.ZIP two", 1},
      {"\x1a" "x", 1},
      {"one\rtwo\r\x1a" "three", 3},
      {"one\r\r\ntwo\r\n\x1a" "three", 3},
  };
  for (const auto& [text, line] : cases) {
    EXPECT_EQ(line_of_unread_text(text), line) << testing::PrintToString(text);
  }
}

TEST(WrittenDate, TheFormsOfFilesBbsLinesAsCalendarDates) {
  // Two-digit years turn at 80: 80 gives 1980 and 79 gives 2079. The separator sets the order, so
  // 20/06/95 is no date with its month 20, while 31.12.99 is one. Mixed separators, years of three
  // digits and parts left over are refused, and 02/29 needs a leap year.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"12/15/2010", "2010-12-15"},  // month first, as on the lines of the real area
      {"08-23-94", "1994-08-23"},    {"1/5/95", "1995-01-05"},    {"01/01/80", "1980-01-01"},
      {"12-31-79", "2079-12-31"},    {"00/00/00", std::nullopt},  {"02/29/96", "1996-02-29"},
      {"02/29/97", std::nullopt},    {"02/30/95", std::nullopt},  {"13/01/95", std::nullopt},
      {"20/06/95", std::nullopt},    {"31.12.99", "1999-12-31"},  // day first with dots
      {"1.2.2003", "2003-02-01"},    {"1999-12-31", "1999-12-31"}, {"2010/12/15", "2010-12-15"},
      {"12-31/99", std::nullopt},    {"12/31/199", std::nullopt}, {"12/31", std::nullopt},
      {"123/1/99", std::nullopt},    {"2010-1-150", std::nullopt}, {"12/31/99/1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [written, expected] : cases) EXPECT_EQ(calendar_date_of_written(written), expected) << written;

  // The FILES.BBS reader hands on the date as written on each entry line.
  const auto entries = parse_files_bbs(
      "browse2.zip  12/15/2010 06:56 PM  8447 Bytes\r\n   Pager\r\n"
      "DOS622_1.ZIP   1100365   08-23-94  MS-DOS 6.22\r\nPLAIN.ZIP 12-31-95 release, no date on the line? It is.\r\n"
      "NONE.ZIP Made in 12/1995\r\n");
  ASSERT_EQ(entries.size(), 4u);
  // The time and the size that follow the date on this line are not part of it.
  EXPECT_EQ(entries[0].date, "12/15/2010");
  // Here the size comes before the date, and the date is still found.
  EXPECT_EQ(entries[1].date, "08-23-94");
  // A date directly after the name is taken as one even though the text goes on like a sentence.
  EXPECT_EQ(entries[2].date, "12-31-95");
  // A date inside the text is left there; it counts in front of the description.
  EXPECT_EQ(entries[3].date, "");
}

TEST(DescriptIonParser, ReadsNamesDescriptionsAndIgnoresExtraData) {
  // The byte after Ctrl-D and the rest of that line are dropped, but the next line is read as
  // usual. After the Ctrl-Z no entry follows, although y.com has the shape of one.
  const std::vector<Case> cases = {
      {"a blank, then the description", "readme.txt Read me first\nfile.zip Some file\n",
       {{"readme.txt", "Read me first"}, {"file.zip", "Some file"}}},
      {"quoted names with two blanks after them, CR LF",
       "\"EMPTY.ASM\"  MASM source\r\n\"MY FILE.TXT\"  A text\r\n",
       {{"EMPTY.ASM", "MASM source"}, {"MY FILE.TXT", "A text"}}},
      {"descriptions padded to a column, blanks only give an empty one",
       "!files        List of files   \r\n!printme      \r\n",
       {{"!files", "List of files"}, {"!printme", ""}}},
      {"a Ctrl-D ends the description", "a.txt Text\x04\xc2 other program's data\nb.txt Two\n",
       {{"a.txt", "Text"}, {"b.txt", "Two"}}},
      {"lines starting with a blank and empty lines name no file; Ctrl-Z ends the file",
       " indented prose\n\nx.com A program\x1ay.com after the end\n",
       {{"x.com", "A program"}}},
  };
  // These cases leave their directory empty, and parse_descript_ion takes none.
  for (const Case& c : cases) expect_entries(c, parse_descript_ion(c.input));
}

TEST(DescriptionText, NormalFormOfEveryDescription) {
  // In "Body\t \r\n" the blank goes and the tab before it stays, because trimming stops at the
  // first byte that is not a blank. The length 12 covers "kept", the NUL and "dropped"; without it
  // the string would end at the NUL and the case would show nothing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\r\n\r\n  Title  \r\n\r\nBody\t \r\n\r\n", "  Title\n\nBody\t"},
      {"one line", "one line"},
      {"   \n \n", ""},
      {"kept\x1a dropped", "kept"},
      {std::string("kept\0dropped", 12), "kept"},
      {"\xdb\xdf\xdc box \r\n\t tab first", "\xdb\xdf\xdc box\n\t tab first"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(normalise_description(input), expected) << input;
  }
  // A description in normal form stays as it is.
  EXPECT_EQ(normalise_description("  Title\n\nBody\t"), "  Title\n\nBody\t");
}

// The writer has to know which texts the reader would take for something else when they follow the
// name directly.
TEST(FilesBbsWriter, EntryLineTextThatWouldNotReadBack) {
  // "3 utilities" reads back because a number alone is not taken for a size here, while 1100365
  // followed by a date is. Leading blanks and tabs would vanish into the gap after the name.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Plain text", true},  {"3 utilities", true},     {"[x] not a counter", true}, {"", false},
      {" leading blank", false}, {"\tleading tab", false}, {"[ 5] counter", false},   {"12-31-95 a date", false},
      {"1100365 08-23-94 size and date", false},
  };
  for (const auto& [text, reads_back] : cases) EXPECT_EQ(reads_back_on_entry_line(text), reads_back) << text;
  // After a date, what would be read as its time or a size does not read back either.
  const std::vector<std::pair<std::string, bool>> after_date = {
      {"Plain text", true},       {"12-31-95 a date", true},    {"[ 5] counter", true},  {"3 utilities", true},
      {"12:30 a time", false},    {"8447 Bytes of code", false}, {"512K needed", false},  {"1995", false},
      {"1995 was the year", true}, {" leading blank", false},    {"", false},
  };
  for (const auto& [text, reads_back] : after_date) {
    // With a date already on the line, a second date or a counter is plain text, but a time or a
    // size would still be taken. "1995" alone looks like a size; followed by words it does not.
    EXPECT_EQ(reads_back_on_entry_line(text, "2001-02-03"), reads_back) << text;
  }
}

TEST(FilesBbsWriter, WritesNamesPaddedAndContinuationsWithPlus) {
  std::vector<FileRow> rows(3);
  // The rows cover a description of two lines, a name with blanks whose description starts with
  // blanks, and an empty description.
  rows[0].name = "A.ZIP";
  rows[0].description = "First\nsecond";
  rows[0].downloads = 7;
  rows[1].name = "A LONG NAME.TXT";
  rows[1].description = "  centred";
  rows[2].name = "EMPTY.TXT";
  // A.ZIP is padded from 5 to 13 characters, so its text starts in column 14. "  centred" would
  // lose its blanks on the entry line and moves to a '+' line, and a row with nothing after the
  // name gets no padding.
  EXPECT_EQ(write_files_bbs(rows, {.counters = false, .dates = false}).bytes,
            "A.ZIP        First\r\n+second\r\n\"A LONG NAME.TXT\"\r\n+  centred\r\nEMPTY.TXT\r\n");
  // 13 characters of padded name, 6 of counter, a blank, 5 of text, 2 of line end and the '+' make
  // 28.
  EXPECT_EQ(write_files_bbs(rows, {.counters = true, .dates = false}).bytes.substr(0, 28),
            "A.ZIP        [   7] First\r\n+");
  // Dates that are calendar dates; a count below 0 as 0.
  rows[0].file_date = "1996-05-01";
  // February has no 30th, so no date is written for this row although the field is filled.
  rows[1].file_date = "1996-02-30";
  rows[2].file_date = "2001-02-03";
  rows[2].downloads = -4;
  // Called without options, the writer puts out both counters and dates.
  EXPECT_EQ(write_files_bbs(rows).bytes,
            "A.ZIP        [   7] 1996-05-01 First\r\n+second\r\n\"A LONG NAME.TXT\" [   0]\r\n+  centred\r\n"
            "EMPTY.TXT    [   0] 2001-02-03\r\n");
}

// Writing and reading are checked against each other, so a change to the conventions of one side
// has to be matched by the other.
TEST(FilesBbsWriter, WhatItWritesReadsBackToTheSameFiles) {
  // The descriptions imitate what the reader looks for: markers, rulers, dates, counters, times
  // and sizes. The names starting with '-', '+', '|' and '=' would turn an unquoted entry line
  // into a ruler or continuation, and TWELVECHARS1 leaves room for a single blank before column
  // 14.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"PLAIN.ZIP", "A plain description"},
      {"MULTI.ZIP", "First line\nsecond line\n  indented third"},
      {"ART.ZIP", "  \xdc\xdc\xdc centred art\n\n| boxed |\n+-----+\n- dash\n=equals"},
      {"DATE.ZIP", "12-31-95 release\nmore"},
      {"COUNTER.ZIP", "[ 5] looks like a counter"},
      {"TABS.ZIP", "\tTab first\nmiddle\twith tab"},
      {"TWELVECHARS1", "Name of exactly twelve"},
      {"a-much-longer-modern-name-1.2.3.tar.gz", "Long name"},
      {"WITH BLANK.TXT", "A name with a blank"},
      {"-DASH.TXT", "starts with a dash"},
      {"+PLUS.TXT", "starts with a plus"},
      {"|PIPE.TXT", "starts with a pipe"},
      {"=EQ.TXT", "starts with equals"},
      {"NODESC.ZIP", ""},
      {"ADD2PATH", "BAT is not part of this name"},
      {"TIME.ZIP", "12:30 the time of a meeting"},
      {"SIZE.ZIP", "512K of memory needed"},
      {"YEAR.ZIP", "1995"},
  };
  std::vector<FileRow> rows;
  CaseFoldedNames directory;
  for (std::size_t i = 0; i < files.size(); ++i) {
    FileRow row;
    row.name = files[i].first;
    row.description = files[i].second;
    // Starts at 0, so a counter of zero has to come back as 0 and not as none.
    row.downloads = static_cast<std::int64_t>(i * 3);
    row.file_date = i % 2 == 0 ? "1994-06-01" : "2031-12-31";
    rows.push_back(row);
    directory.add(row.name);
  }
  // Now the first word of the description, BAT, could be read as part of the name ADD2PATH; the
  // entry must still come back under the shorter name.
  directory.add("ADD2PATH BAT");
  // Counters and dates are switched together, since what may stand on the entry line depends on
  // whether a date precedes it.
  for (bool counters : {false, true}) {
    const WrittenFilesBbs written = write_files_bbs(rows, {.counters = counters, .dates = counters});
    // Every one of these names must have a form that the reader understands.
    EXPECT_TRUE(written.unreadable_names.empty());
    // The reader gets the directory's names, as a name with a blank or a shared first word could
    // be read differently without them.
    const auto entries = parse_files_bbs(written.bytes, &directory);
    // Equal counts also show that no continuation line was taken for an entry of its own.
    ASSERT_EQ(entries.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(entries[i].name, rows[i].name);
      EXPECT_EQ(entries[i].description, rows[i].description) << rows[i].name;
      if (counters) {
        EXPECT_EQ(entries[i].downloads, rows[i].downloads) << rows[i].name;
        EXPECT_EQ(entries[i].date, rows[i].file_date) << rows[i].name;
      } else {
        // COUNTER.ZIP and DATE.ZIP are the ones at risk here: their texts begin like a counter and
        // a date and must stay text.
        EXPECT_FALSE(entries[i].downloads.has_value());
        EXPECT_EQ(entries[i].date, "");
      }
    }
  }
}

}  // namespace
