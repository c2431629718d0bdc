// The listing of `lsar -j`: members, dates, what lsar did not recognise or found damaged,
// and a text cut short at the helpers' output cap.
#include "maintenance/archives/lsar_listing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// As lsar 1.10 prints an ARJ archive (member fields shortened).
const std::string kArjListing = R"({
  "lsarFormatVersion": 2,
  "lsarContents": [
    {
      "ARJCRC32": 1532637168,
      "XADCompressionName": "Most",
      "XADFileName": "FILE_ID.DIZ",
      "XADLastModificationDate": "1994-05-06 12:00:00 +0000",
      "XADFileSize": 315,
      "XADIndex": 0,
      "ARJOSName": "MS-DOS",
      "ARJOS": 0
    },
    {
      "XADFileName": "DOCS",
      "XADIsDirectory": 1,
      "XADLastModificationDate": "1999-01-01 00:00:00 +0000",
      "XADIndex": 1
    },
    {
      "XADFileName": "DOCS\/R\u00c9SUM\u00c9 \"1\".TXT",
      "XADLastModificationDate": "1995-10-10 08:30:00 +0100",
      "XADIndex": 2,
      "XADProperties": {"Nested": [1, 2.5e3, true, null, {"deep": "x"}]}
    }
  ],
  "lsarError": 0,
  "lsarEncoding": "IBM437",
  "lsarConfidence": 0.5,
  "lsarFormatName": "ARJ",
  "lsarProperties": {
    "XADArchiveName": "t.arj",
    "XADVolumes": [
      "t.arj"
    ]
  }
}
)";

TEST(LsarListing, MembersOfACompleteListing) {
  const LsarListing listing = parse_lsar_listing(kArjListing);
  EXPECT_TRUE(listing.recognised);
  EXPECT_EQ(listing.format, "ARJ");
  EXPECT_EQ(listing.error, 0);
  EXPECT_TRUE(listing.complete);
  // ASSERT ends the test on a wrong count, as the lines below would index past the vector's end.
  ASSERT_EQ(listing.members.size(), 3u);
  EXPECT_EQ(listing.members[0].name, "FILE_ID.DIZ");
  EXPECT_EQ(listing.members[0].index, 0u);
  EXPECT_TRUE(listing.members[0].regular);
  ASSERT_TRUE(listing.members[0].modified);
  EXPECT_EQ(listing.members[0].modified->date, "1994-05-06");
  // 8891 days after 1970-01-01 plus half a day: 8891 * 86400 + 43200 = 768225600.
  EXPECT_EQ(listing.members[0].modified->moment(), 768225600);  // 1994-05-06 12:00:00 UTC
  EXPECT_EQ(listing.members[0].arj_os, 0);
  EXPECT_EQ(listing.members[0].size, 315);
  // The second member carries XADIsDirectory 1; the first has no such key and counts as regular.
  EXPECT_FALSE(listing.members[1].regular);
  EXPECT_FALSE(listing.members[2].size);
  EXPECT_EQ(listing.members[2].name, "DOCS/R\xC3\x89SUM\xC3\x89 \"1\".TXT");
  EXPECT_EQ(listing.members[2].index, 2u);
  ASSERT_TRUE(listing.members[2].modified);
  EXPECT_EQ(listing.members[2].modified->date, "1995-10-10");
  // +0100 is kept as 60 minutes ahead of UTC, which moment() takes off the written 08:30.
  EXPECT_EQ(listing.members[2].modified->offset_minutes, 60);
  EXPECT_EQ(listing.members[2].modified->moment(), 813310200);  // 1995-10-10 07:30:00 UTC
  EXPECT_FALSE(listing.members[2].arj_os);
}

TEST(LsarListing, ACutListingGivesTheMembersBeforeTheCut) {
  // Cut inside the first member, inside the second, inside the third's nested value, and
  // after the contents. Contents tell that lsar recognised the archive.
  struct Cut {
    std::string_view after;
    std::size_t members;
  };
  // A member counts only when its object closed before the cut: the first cut leaves 3 of the
  // number 315, and 2.5e lacks its exponent digits. The last text is still incomplete, as
  // lsarProperties and the closing brace are missing.
  const Cut cuts[] = {
      {"\"XADFileSize\": 3", 0},
      {"\"XADIsDirectory\": 1", 1},
      {"2.5e", 2},
      {"\"lsarEncoding\"", 3},
      {"\"lsarFormatName\": \"ARJ\"", 3},
  };
  for (const Cut& cut : cuts) {
    const std::size_t at = kArjListing.find(cut.after);
    // npos plus the length of the text would wrap round to a small number, and a few leading
    // characters would be parsed instead of the intended cut.
    ASSERT_NE(at, std::string::npos) << cut.after;
    const LsarListing listing = parse_lsar_listing(std::string_view(kArjListing).substr(0, at + cut.after.size()));
    EXPECT_FALSE(listing.complete) << cut.after;
    EXPECT_EQ(listing.members.size(), cut.members) << cut.after;
    // This holds even for the first cut, which leaves no whole member and no format name.
    EXPECT_TRUE(listing.recognised) << cut.after;
  }
}

TEST(LsarListing, WhatLsarSaysOfOtherFiles) {
  struct Case {
    const char* what;
    std::string json;
    bool recognised;
    long long error;
    std::size_t members;
  };
  // An error of 0 does not mean success: empty text and text that is no JSON give it too, so
  // recognised must be looked at as well. A damaged archive keeps both its error and the member
  // listed. In the last case the 100 nested brackets end the reading, so the format name after
  // them does not count.
  const Case cases[] = {
      {"not an archive", "{\n  \"lsarFormatVersion\": 2,\n  \"lsarError\": 0\n}\n", false, 0, 0},
      {"a program", "{\n  \"lsarFormatVersion\": 2,\n  \"lsarError\": 11\n}\n", false, 11, 0},
      {"damaged after one member",
       R"({"lsarContents": [{"XADFileName": "A", "XADIndex": 0}], "lsarError": 2, "lsarFormatName": "ARJ"})", true,
       2, 1},
      {"empty", "", false, 0, 0},
      {"not json", "Couldn't open archive.", false, 0, 0},
      {"nested too deep", "{\"lsarProperties\": " + std::string(100, '[') + std::string(100, ']') +
                              ", \"lsarFormatName\": \"ARJ\"}", false, 0, 0},
  };
  for (const Case& c : cases) {
    const LsarListing listing = parse_lsar_listing(c.json);
    EXPECT_EQ(listing.recognised, c.recognised) << c.what;
    EXPECT_EQ(listing.error, c.error) << c.what;
    EXPECT_EQ(listing.members.size(), c.members) << c.what;
  }
}

}  // namespace
