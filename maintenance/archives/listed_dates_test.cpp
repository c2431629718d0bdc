// The dates of members as lsar lists them, read as each format stores its times: under
// UTC and under a zone half a day east, where the wall clock and the moment of a time
// near midnight fall on different days.
#include "maintenance/archives/listed_dates.h"

#include <gtest/gtest.h>

#include <string>

#include "maintenance/testing/test_support.h"

namespace {

// As lsar prints it in UTC: 2001-03-05 00:30 in Auckland (NZDT, +13), as a moment.
constexpr const char* kPrinted = "2001-03-04 11:30:00 +0000";
// The DOS date and time of the printed wall clock, and of another one.
constexpr long long kDosOfPrinted = 711220160;  // 2001-03-04 11:30:00
constexpr long long kDosOther = 711263168;      // 2001-03-05 00:30:00

ListedMember member_at(const std::string& printed) {
  const std::string json = R"({"lsarContents": [{"XADFileName": "A.TXT", "XADLastModificationDate": ")" +
                           printed + R"("}], "lsarFormatName": "X"})";
  LsarListing listing = parse_lsar_listing(json);
  EXPECT_EQ(listing.members.size(), 1u);
  return listing.members.empty() ? ListedMember{} : listing.members[0];
}

TEST(ListedDates, EachFormatsTimesAsItStoresThem) {
  struct Case {
    const char* what;
    const char* format;
    void (*set)(ListedMember&);
    StoredTime stored;
  };
  const Case cases[] = {
      {"ARJ made on DOS", "ARJ", [](ListedMember& m) { m.arj_os = 0; }, StoredTime::wall_clock},
      {"ARJ made on Windows", "ARJ", [](ListedMember& m) { m.arj_os = 11; }, StoredTime::wall_clock},
      {"ARJ made on Unix", "ARJ", [](ListedMember& m) { m.arj_os = 2; }, StoredTime::moment},
      {"ARC", "ARC", [](ListedMember&) {}, StoredTime::wall_clock},
      {"ZOO", "Zoo", [](ListedMember&) {}, StoredTime::wall_clock},
      {"old RAR", "RAR", [](ListedMember&) {}, StoredTime::wall_clock},
      {"LZH level 0", "LZH", [](ListedMember& m) { m.lha_level = 0; }, StoredTime::wall_clock},
      {"LZH level 1 from DOS", "LZH", [](ListedMember& m) { m.lha_level = 1, m.lha_os = 'M'; }, StoredTime::wall_clock},
      {"LZH level 1 from Unix", "LZH", [](ListedMember& m) { m.lha_level = 1, m.lha_os = 'U'; }, StoredTime::moment},
      {"LZH level 2", "LZH", [](ListedMember& m) { m.lha_level = 2, m.lha_os = 'M'; }, StoredTime::moment},
      {"ZIP by its DOS time", "Zip", [](ListedMember& m) { m.zip_dos_time = kDosOfPrinted; }, StoredTime::wall_clock},
      {"ZIP by its extended time", "Zip", [](ListedMember& m) { m.zip_dos_time = kDosOther; }, StoredTime::moment},
      {"ZIP without a DOS time", "Zip", [](ListedMember&) {}, StoredTime::wall_clock},
      {"7z", "7-Zip", [](ListedMember&) {}, StoredTime::moment},
      {"tar", "Tar", [](ListedMember&) {}, StoredTime::moment},
      {"RAR 5", "RAR 5", [](ListedMember&) {}, StoredTime::moment},
      {"ISO image", "ISO 9660", [](ListedMember&) {}, StoredTime::moment},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListedMember member = member_at(kPrinted);
    c.set(member);
    EXPECT_EQ(stored_time(c.format, member), c.stored);
    for (const auto& [zone, moment_date] : {std::pair{"UTC", "2001-03-04"}, std::pair{"Pacific/Auckland", "2001-03-05"}}) {
      const TimeZone in_zone(zone);
      EXPECT_EQ(listed_date(c.format, member), c.stored == StoredTime::moment ? moment_date : "2001-03-04") << zone;
    }
  }
}

TEST(ListedDates, TheZoneThatLsarPrintsIn) {
  // A wall clock is the date printed, whatever zone lsar printed it in; a moment counts
  // the zone's offset.
  const ListedMember printed_east = member_at("2001-03-05 00:30:00 +1300");
  const TimeZone utc("UTC");
  EXPECT_EQ(listed_date("ARC", printed_east), "2001-03-05");
  EXPECT_EQ(listed_date("7-Zip", printed_east), "2001-03-04");
  EXPECT_EQ(listed_date("ARC", member_at("2001-03-05")), std::nullopt);
}

}  // namespace
