/*
 * Checks the parsing of TZ values, the conversion of instants to local time and the English names
 * against expected values. For most conversions a table row's TZ text goes through
 * parse_time_zone, the rule it gives goes through to_local_time, and the resulting fields are
 * compared with the row. The choice between the board's rule and the system's is tested with a
 * system zone that records its calls. Far instants are compared with near ones rather than with
 * written-out dates. The tests share no state, so their order does not matter.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

// In a row with an empty standard_name the other two expected fields are not compared, since there
// is no rule to hold them.
struct ZoneCase {
  std::optional<std::string> tz;
  std::string standard_name;  // empty: not of the board's own form
  int hours_west;
  std::string summer_name;
};

// The rows probe the edges of the form. "EST005EDT" passes because leading zeros leave the value
// at 5, while "ABC99999999999999999999" is refused at its second digit, 99 being over 24, long
// before an int could overflow. "CET-1CEST" fails on the four letters after the hours. The last
// row states its length of 8 because a plain literal would end at the NUL and become "UTC0", which
// is accepted.
TEST(ParseTimeZone, TheBoardsOwnFormAndOthers) {
  const std::vector<ZoneCase> cases = {
      {"EST5EDT", "EST", 5, "EDT"},
      {"MST7MDT", "MST", 7, "MDT"},
      {"GMT0BST", "GMT", 0, "BST"},
      {"UTC0", "UTC", 0, ""},
      {"GMT-1", "GMT", -1, ""},
      {"MEZ-1MES", "MEZ", -1, "MES"},
      {"PST+8PDT", "PST", 8, "PDT"},
      {"est5edt", "est", 5, "edt"},
      {"EST005EDT", "EST", 5, "EDT"},
      {"ABC24", "ABC", 24, ""},
      {"ABC-24", "ABC", -24, ""},
      // Everything else, and no TZ, is left to the system's zone rules.
      {std::nullopt, "", 0, ""},
      {"", "", 0, ""},
      {"UTC", "", 0, ""},
      {"CET-1CEST", "", 0, ""},
      {"CET-1CEST,M3.5.0,M10.5.0/3", "", 0, ""},
      {"Europe/Berlin", "", 0, ""},
      {"JST-9J", "", 0, ""},
      {"EST5EDT1", "", 0, ""},
      {"EST5EDT,M3.2.0,M11.1.0", "", 0, ""},
      {"ES5EDT", "", 0, ""},
      {"E1T5EDT", "", 0, ""},
      {"EST-", "", 0, ""},
      {"EST+EDT", "", 0, ""},
      {"EST 5EDT", "", 0, ""},
      {"EST5 EDT", "", 0, ""},
      {"EST--5", "", 0, ""},
      {"ABC25", "", 0, ""},
      {"ABC99999999999999999999", "", 0, ""},
      {":America/Denver", "", 0, ""},
      {"\xC4ST5EDT", "", 0, ""},
      {std::string("UTC0\0XYZ", 8), "", 0, ""},
  };
  for (const ZoneCase& c : cases) {
    const std::optional<TimeZoneRule> rule = parse_time_zone(c.tz);
    const std::string shown = c.tz ? "\"" + *c.tz + "\"" : "(no TZ)";
    // A wrong verdict ends the test here, so past this line a missing rule is an expected one and
    // the next line may skip it before the rule is dereferenced.
    ASSERT_EQ(rule.has_value(), !c.standard_name.empty()) << shown;
    if (!rule) continue;
    EXPECT_EQ(rule->standard_name, c.standard_name) << shown;
    EXPECT_EQ(rule->hours_west, c.hours_west) << shown;
    EXPECT_EQ(rule->summer_name, c.summer_name) << shown;
  }
}

// Rows are filled by position, so the order of the seven int fields matters: swapping two would
// still compile. The weekday counts from 0 for Sunday.
struct InstantCase {
  std::string tz;
  std::int64_t unix_time;
  int year, month, day, hour, minute, second, weekday;
  std::string zone;
};

// EXPECT rather than ASSERT lets one run report all the fields that differ. The text names the
// zone and instant, because the failing line is the same for every row.
void expect_fields(const LocalTime& t, const InstantCase& c) {
  const std::string shown = c.tz + " at " + std::to_string(c.unix_time);
  EXPECT_EQ(t.year, c.year) << shown;
  EXPECT_EQ(t.month, c.month) << shown;
  EXPECT_EQ(t.day, c.day) << shown;
  EXPECT_EQ(t.hour, c.hour) << shown;
  EXPECT_EQ(t.minute, c.minute) << shown;
  EXPECT_EQ(t.second, c.second) << shown;
  EXPECT_EQ(t.weekday, c.weekday) << shown;
  EXPECT_EQ(t.zone_name, c.zone) << shown;
}

// A fatal ASSERT needs a function returning void, so a refused TZ is recorded as a failure and the
// test goes on with a default rule (no names, 0 hours) instead of reading an empty optional.
TimeZoneRule board_rule(const std::string& tz) {
  const std::optional<TimeZoneRule> rule = parse_time_zone(tz);
  EXPECT_TRUE(rule.has_value()) << tz;
  return rule.value_or(TimeZoneRule{});
}

void expect_local(const InstantCase& c) { expect_fields(to_local_time(c.unix_time, board_rule(c.tz)), c); }

// The rows for a transition come in pairs one second apart. For EST5EDT in 2026 summer time begins
// at 02:00 + 5 h = 07:00 UTC on 8 March, 1772953200, where the clock jumps from 01:59:59 to
// 03:00:00. It ends at 01:00 standard time + 5 h = 06:00 UTC on 1 November, 1793512800, where
// 01:59:59 EDT is followed by 01:00:00 EST. In 2026 both months begin on a Sunday, the case in
// which the first Sunday is day 1.
TEST(ToLocalTime, AroundTheSummerTimeTransitions) {
  const std::vector<InstantCase> cases = {
      // 2026: summer time from 8 March to 1 November.
      {"EST5EDT", 1772953199, 2026, 3, 8, 1, 59, 59, 0, "EST"},
      {"EST5EDT", 1772953200, 2026, 3, 8, 3, 0, 0, 0, "EDT"},
      {"EST5EDT", 1781526896, 2026, 6, 15, 8, 34, 56, 1, "EDT"},
      {"EST5EDT", 1793512799, 2026, 11, 1, 1, 59, 59, 0, "EDT"},
      {"EST5EDT", 1793512800, 2026, 11, 1, 1, 0, 0, 0, "EST"},
      // 2025: 9 March and 2 November.
      {"EST5EDT", 1741503599, 2025, 3, 9, 1, 59, 59, 0, "EST"},
      {"EST5EDT", 1741503600, 2025, 3, 9, 3, 0, 0, 0, "EDT"},
      {"EST5EDT", 1762063199, 2025, 11, 2, 1, 59, 59, 0, "EDT"},
      {"EST5EDT", 1762063200, 2025, 11, 2, 1, 0, 0, 0, "EST"},
      // The present rule for every year: 1995 gets 12 March and 5 November.
      {"EST5EDT", 794991599, 1995, 3, 12, 1, 59, 59, 0, "EST"},
      {"EST5EDT", 794991600, 1995, 3, 12, 3, 0, 0, 0, "EDT"},
      {"EST5EDT", 815551199, 1995, 11, 5, 1, 59, 59, 0, "EDT"},
      {"EST5EDT", 815551200, 1995, 11, 5, 1, 0, 0, 0, "EST"},
      // Other offsets shift the transitions with the zone's own clock.
      {"MST7MDT", 1772960399, 2026, 3, 8, 1, 59, 59, 0, "MST"},
      {"MST7MDT", 1772960400, 2026, 3, 8, 3, 0, 0, 0, "MDT"},
      {"MST7MDT", 1793519999, 2026, 11, 1, 1, 59, 59, 0, "MDT"},
      {"MST7MDT", 1793520000, 2026, 11, 1, 1, 0, 0, 0, "MST"},
      {"GMT0BST", 1772935199, 2026, 3, 8, 1, 59, 59, 0, "GMT"},
      {"GMT0BST", 1772935200, 2026, 3, 8, 3, 0, 0, 0, "BST"},
      {"GMT0BST", 1793494799, 2026, 11, 1, 1, 59, 59, 0, "BST"},
      {"GMT0BST", 1793494800, 2026, 11, 1, 1, 0, 0, 0, "GMT"},
      {"MEZ-1MES", 1772931599, 2026, 3, 8, 1, 59, 59, 0, "MEZ"},
      {"MEZ-1MES", 1772931600, 2026, 3, 8, 3, 0, 0, 0, "MES"},
      {"MEZ-1MES", 1793491199, 2026, 11, 1, 1, 59, 59, 0, "MES"},
      {"MEZ-1MES", 1793491200, 2026, 11, 1, 1, 0, 0, 0, "MEZ"},
      // Without a summer-time name the zone keeps its offset all year.
      {"UTC0", 1781526896, 2026, 6, 15, 12, 34, 56, 1, "UTC"},
      {"EST5", 1781526896, 2026, 6, 15, 7, 34, 56, 1, "EST"},
  };
  for (const InstantCase& c : cases) expect_local(c);
}

// The board's own form keeps its rule; no TZ and every other form go to the system's
// zone rules, here a stand-in that tells which instant it was asked for.
TEST(BoardLocalTime, TheSystemsRulesWhereTzIsNotOfTheBoardsForm) {
  std::vector<std::int64_t> asked;
  // The answer is fixed whatever the instant, so its zone name and hour show that it was passed on
  // unchanged. The lambda holds `asked` by reference.
  const SystemZone system = [&asked](std::int64_t t) {
    asked.push_back(t);
    LocalTime local;
    local.year = 2026;
    local.month = 3;
    local.day = 29;
    local.hour = 3;
    local.weekday = 0;
    local.zone_name = "CEST";
    return local;
  };
  struct Case {
    std::optional<std::string> tz;
    std::string zone;  // the zone the time line shows
    int hour;
  };
  // Hour 3 also comes out for "MEZ-1MES", so there only the zone name, MES against CEST, tells the
  // board's rule from the system's answer.
  const std::vector<Case> cases = {
      {"EST5EDT", "EDT", 21},   {"UTC0", "UTC", 1},         {"MEZ-1MES", "MES", 3},
      {std::nullopt, "CEST", 3}, {"", "CEST", 3},           {"Europe/Berlin", "CEST", 3},
      {"CET-1CEST", "CEST", 3},  {"CET-1CEST,M3.5.0,M10.5.0/3", "CEST", 3},
  };
  // The instant lies in summer time under the board's rule: EST5EDT gives 01:00 - 5 h + 1 h =
  // 21:00 on the evening before, and MEZ-1MES gives 01:00 + 1 h + 1 h = 03:00.
  constexpr std::int64_t kAt = 1774746000;  // 2026-03-29 01:00:00 UTC
  for (const Case& c : cases) {
    // The record is emptied so that it holds the calls of this row alone.
    asked.clear();
    const LocalTime local = board_local_time(kAt, c.tz, system);
    const std::string shown = c.tz ? "\"" + *c.tz + "\"" : "(no TZ)";
    EXPECT_EQ(local.zone_name, c.zone) << shown;
    EXPECT_EQ(local.hour, c.hour) << shown;
    const bool system_rules = !parse_time_zone(c.tz).has_value();
    // Comparing whole vectors checks the number of calls as well as the instant: exactly one call
    // with kAt unaltered, or none when the board's rule applies.
    EXPECT_EQ(asked, system_rules ? std::vector<std::int64_t>{kAt} : std::vector<std::int64_t>{}) << shown;
  }
}

// Instants before 1970 need division that rounds down: -1 must fall on day -1 at second 86399, not
// on day 0. Weekdays need a like correction: 1 January of year 0 is day -719528, whose remainder
// after adding 4 is -1, and adding 7 gives 6, Saturday. Year 0 directly precedes year 1.
TEST(ToLocalTime, DayYearAndCenturyBoundaries) {
  const std::vector<InstantCase> cases = {
      {"UTC0", 0, 1970, 1, 1, 0, 0, 0, 4, "UTC"},
      {"GMT-1", 0, 1970, 1, 1, 1, 0, 0, 4, "GMT"},
      {"GMT-1", -3601, 1969, 12, 31, 23, 59, 59, 3, "GMT"},
      {"UTC0", -1, 1969, 12, 31, 23, 59, 59, 3, "UTC"},
      {"EST5EDT", 0, 1969, 12, 31, 19, 0, 0, 3, "EST"},
      {"EST5EDT", 1798779599, 2026, 12, 31, 23, 59, 59, 4, "EST"},
      {"EST5EDT", 1798779600, 2027, 1, 1, 0, 0, 0, 5, "EST"},
      {"UTC0", 951782400, 2000, 2, 29, 0, 0, 0, 2, "UTC"},    // a leap day of a 400th year
      {"UTC0", 4107542400, 2100, 3, 1, 0, 0, 0, 1, "UTC"},    // 2100 is no leap year
      {"UTC0", 2147483648, 2038, 1, 19, 3, 14, 8, 2, "UTC"},  // past the 32-bit range
      {"UTC0", 253402300799, 9999, 12, 31, 23, 59, 59, 5, "UTC"},
      {"UTC0", -62135596800, 1, 1, 1, 0, 0, 0, 1, "UTC"},
      {"UTC0", -62135596801, 0, 12, 31, 23, 59, 59, 0, "UTC"},
      {"UTC0", -62167219200, 0, 1, 1, 0, 0, 0, 6, "UTC"},
  };
  for (const InstantCase& c : cases) expect_local(c);
}

// The Gregorian calendar repeats every 400 years, weekdays included: far instants must
// show the same date and time as near ones, with the year moved by whole periods.
TEST(ToLocalTime, FarInstantsFollowTheFourHundredYearCycle) {
  // 146097 days are exactly 20871 weeks, which is why weekdays repeat too. The LL suffix is needed
  // because the product, 12622780800, exceeds a 32-bit int.
  constexpr std::int64_t kCycleSeconds = 146097LL * 86400;
  // These cover both sides of a March change, the first second after a November change, the second
  // before 1970 and a leap day.
  const std::vector<std::int64_t> bases = {0, 1772953199, 1772953200, 1793512800, -1, 951782400};
  // The largest shift is about 6.3e16 seconds, still under the limit of 6.7e16 at which
  // to_local_time clamps. A count of 6'000'000 would be clamped and no longer match its near
  // instant.
  const std::vector<std::int64_t> cycles = {1, -1, -5, 1'000'000, -1'000'000, 5'000'000};
  for (const std::string tz : {"EST5EDT", "UTC0", "GMT-1"}) {
    const TimeZoneRule rule = board_rule(tz);
    for (std::int64_t base : bases) {
      const LocalTime near_time = to_local_time(base, rule);
      for (std::int64_t k : cycles) {
        const LocalTime far_time = to_local_time(base + k * kCycleSeconds, rule);
        const std::string shown = tz + " " + std::to_string(base) + " + " + std::to_string(k);
        EXPECT_EQ(far_time.year, near_time.year + 400 * k) << shown;
        EXPECT_EQ(far_time.month, near_time.month) << shown;
        EXPECT_EQ(far_time.day, near_time.day) << shown;
        EXPECT_EQ(far_time.hour, near_time.hour) << shown;
        EXPECT_EQ(far_time.minute, near_time.minute) << shown;
        EXPECT_EQ(far_time.second, near_time.second) << shown;
        EXPECT_EQ(far_time.weekday, near_time.weekday) << shown;
        EXPECT_EQ(far_time.zone_name, near_time.zone_name) << shown;
      }
    }
  }
}

// Clamping has to come before the zone offset is applied: subtracting five hours from the smallest
// 64-bit value would overflow. The rule has a summer name, so the summer-time calculation runs at
// both ends as well.
TEST(ToLocalTime, ExtremeInstantsGiveValidFields) {
  const TimeZoneRule rule = board_rule("EST5EDT");
  for (std::int64_t t : {std::numeric_limits<std::int64_t>::max(),
                         std::numeric_limits<std::int64_t>::min()}) {
    const LocalTime local = to_local_time(t, rule);
    // A year too large for an int could change sign when narrowed, so the sign is checked along
    // with the ranges.
    EXPECT_EQ(local.year > 0, t > 0);
    EXPECT_GE(local.month, 1);
    EXPECT_LE(local.month, 12);
    EXPECT_GE(local.day, 1);
    EXPECT_LE(local.day, 31);
    EXPECT_GE(local.hour, 0);
    EXPECT_LE(local.hour, 23);
    EXPECT_GE(local.weekday, 0);
    EXPECT_LE(local.weekday, 6);
  }
}

TEST(Names, EnglishWeekdaysAndMonths) {
  const std::vector<std::string> weekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(weekday_name(i), weekdays[static_cast<std::size_t>(i)]);
  const std::vector<std::string> months = {"January", "February", "March",     "April",
                                           "May",     "June",     "July",      "August",
                                           "September", "October", "November", "December"};
  for (int i = 1; i <= 12; ++i) EXPECT_EQ(month_name(i), months[static_cast<std::size_t>(i - 1)]);
  // The values just outside each range must give an empty name, not wrap round: 7 is not Sunday
  // again, and -1 must be caught before it is converted to an unsigned index.
  EXPECT_EQ(weekday_name(-1), "");
  EXPECT_EQ(weekday_name(7), "");
  EXPECT_EQ(month_name(0), "");
  EXPECT_EQ(month_name(13), "");
}

}  // namespace
}  // namespace platform
