// The upload times that `filebase set --uploaded` takes: "now", Unix seconds and local
// times under TZ, and what is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/common/upload_moment.h"

namespace {

/// TZ set for the life of the object, then put back.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  TimeZone(const TimeZone&) = delete;
  TimeZone& operator=(const TimeZone&) = delete;
  ~TimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

constexpr std::int64_t kNow = 1700000000;

TEST(UploadMoment, EveryFormAndItsLimits) {
  // New York's rule: summer time from the second Sunday of March (2026-03-08: 02:00
  // becomes 03:00) to the first Sunday of November.
  const TimeZone zone("EST5EDT,M3.2.0,M11.1.0");
  struct Case {
    std::string text;
    std::optional<std::int64_t> moment;
  };
  const std::vector<Case> cases = {
      {"now", kNow},
      {"0", 0},
      {"981173106", 981173106},
      {"000981173106", 981173106},
      {"253402300799", 253402300799},  // 9999-12-31 23:59:59 UTC, the last
      {"253402300800", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      {"2001-02-03", 981176400},  // local midnight, 05:00 UTC in winter
      {"2001-02-03T04:05", 981191100},
      {"2001-02-03T04:05:06", 981191106},
      {"2026-07-01T12:00", 1782921600},  // summer time: four hours west
      {"2000-02-29T23:59:59", 951886799},
      {"2026-03-08T01:59:59", 1772953199},
      {"2026-03-08T03:00", 1772953200},
      {"2026-03-08T02:30", std::nullopt},  // the clock skips it
      {"1969-12-31T19:00", 0},
      {"1969-12-31T18:59:59", std::nullopt},  // before 1970 UTC
      {"9999-12-31T23:59", std::nullopt},     // after the last moment, five hours west
      {"2001-02-30", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2001-13-01", std::nullopt},
      {"2001-2-3", std::nullopt},
      {"2001-02-03T24:00", std::nullopt},
      {"2001-02-03T12:60", std::nullopt},
      {"2001-02-03T12:00:60", std::nullopt},
      {"2001-02-03T04", std::nullopt},
      {"2001-02-03 04:05", std::nullopt},
      {"2001-02-03T04:05:06Z", std::nullopt},
      {"2001-02-03t04:05", std::nullopt},
      {"", std::nullopt},
      {"NOW", std::nullopt},
      {"yesterday", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"1e9", std::nullopt},
      {"981173106.5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_upload_moment(c.text, kNow), c.moment) << c.text;
}

TEST(UploadMoment, LocalTimesFollowTz) {
  struct Case {
    const char* zone;
    std::optional<std::int64_t> moment;  // of 2001-02-03T04:05:06
  };
  const std::vector<Case> cases = {
      {"UTC0", 981173106},
      {"XYZ+10", 981209106},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 981169506},
  };
  for (const Case& c : cases) {
    const TimeZone zone(c.zone);
    EXPECT_EQ(parse_upload_moment("2001-02-03T04:05:06", kNow), c.moment) << c.zone;
    EXPECT_EQ(parse_upload_moment("981173106", kNow), 981173106) << c.zone;  // Unix time knows no zone
  }
}

}  // namespace
