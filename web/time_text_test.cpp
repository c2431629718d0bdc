/*
 * Checks the whole element as text, for zones west and east of UTC, daylight time, each form and
 * an abbreviation that needs escaping.
 */
#include "web/time_text.h"

#include <gtest/gtest.h>

namespace web {
namespace {

std::string time_text(std::int64_t unix_time, const platform::TimeZoneRule& rule, TimeForm form) {
  std::string out;
  append_time(out, platform::to_local_time(unix_time, rule), unix_time, form);
  return out;
}

TEST(TimeText, LocalTimeWithItsDistanceFromUtc) {
  // A rule counts its hours westward: 5 comes out as -05:00 and -1 as +01:00.
  const platform::TimeZoneRule eastern{"EST", 5, "EDT"};
  const platform::TimeZoneRule utc{"UTC", 0, ""};
  const platform::TimeZoneRule east{"MEZ", -1, ""};
  EXPECT_EQ(time_text(1798000000, eastern, TimeForm::full),
            "<time datetime=\"2026-12-22T23:26-05:00\">Tuesday, 2026-12-22, 23:26 (EST)</time>");
  // An instant in July, so the daylight name and an offset one hour smaller are expected from the
  // same rule.
  EXPECT_EQ(time_text(1783000000, eastern, TimeForm::short_),
            "<time datetime=\"2026-07-02T09:46-04:00\">2026-07-02 09:46 (EDT)</time>");
  EXPECT_EQ(time_text(1798000000, utc, TimeForm::date), "<time datetime=\"2026-12-23T04:26+00:00\">2026-12-23</time>");
  EXPECT_EQ(time_text(1798000000, east, TimeForm::short_),
            "<time datetime=\"2026-12-23T05:26+01:00\">2026-12-23 05:26 (MEZ)</time>");
  // A zone of the system's with quarters of an hour and an abbreviation to escape.
  platform::LocalTime nepal = platform::to_local_time(1798000000, utc);
  // Only the local fields change while the instant stays at 04:26 UTC; 10:11 is 5 hours 45 minutes
  // later, which the offset must show.
  nepal.hour = 10;
  nepal.minute = 11;
  nepal.zone_name = "<+0545>";
  std::string out;
  append_time(out, nepal, 1798000000, TimeForm::short_);
  EXPECT_EQ(out, "<time datetime=\"2026-12-23T10:11+05:45\">2026-12-23 10:11 (&lt;+0545&gt;)</time>");
}

}  // namespace
}  // namespace web
