#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

namespace platform {
namespace {

/// Sets TZ for one test and puts back what stood there before.
class ScopedTz {
 public:
  explicit ScopedTz(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    set(value);
  }
  ~ScopedTz() { set(old_); }
  ScopedTz(const ScopedTz&) = delete;
  ScopedTz& operator=(const ScopedTz&) = delete;

 private:
  static void set(const std::optional<std::string>& value) {
    if (value) {
      setenv("TZ", value->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> old_;
};

struct SystemCase {
  std::string tz;
  std::int64_t unix_time;
  int year, month, day, hour, minute, second, weekday;
  std::string zone;
};

// The C library's zone rules from the system's zone files and from POSIX strings, read
// afresh at every call, across the summer-time changes of 2026 in Europe (29 March at
// 01:00 UTC and 25 October at 01:00 UTC).
TEST(SystemLocalTime, FollowsTheZoneRulesOfTheCLibrary) {
  const std::vector<SystemCase> cases = {
      {"Europe/Berlin", 1774745999, 2026, 3, 29, 1, 59, 59, 0, "CET"},
      {"Europe/Berlin", 1774746000, 2026, 3, 29, 3, 0, 0, 0, "CEST"},
      {"Europe/Berlin", 1792889999, 2026, 10, 25, 2, 59, 59, 0, "CEST"},
      {"Europe/Berlin", 1792890000, 2026, 10, 25, 2, 0, 0, 0, "CET"},
      {"Europe/Berlin", 1798000000, 2026, 12, 23, 5, 26, 40, 3, "CET"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1774745999, 2026, 3, 29, 1, 59, 59, 0, "CET"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1774746000, 2026, 3, 29, 3, 0, 0, 0, "CEST"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1792889999, 2026, 10, 25, 2, 59, 59, 0, "CEST"},
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1792890000, 2026, 10, 25, 2, 0, 0, 0, "CET"},
      {":Europe/London", 1781526896, 2026, 6, 15, 13, 34, 56, 1, "BST"},
      {"Asia/Kolkata", 1798000000, 2026, 12, 23, 9, 56, 40, 3, "IST"},
      {"America/Sao_Paulo", 1798000000, 2026, 12, 23, 1, 26, 40, 3, "-03"},
      {"<+0530>-5:30", 1798000000, 2026, 12, 23, 9, 56, 40, 3, "+0530"},
      {"", 1798000000, 2026, 12, 23, 4, 26, 40, 3, "UTC"},
  };
  for (const SystemCase& c : cases) {
    const ScopedTz tz(c.tz);
    const LocalTime t = system_local_time(c.unix_time);
    const std::string shown = "\"" + c.tz + "\" at " + std::to_string(c.unix_time);
    EXPECT_EQ(t.year, c.year) << shown;
    EXPECT_EQ(t.month, c.month) << shown;
    EXPECT_EQ(t.day, c.day) << shown;
    EXPECT_EQ(t.hour, c.hour) << shown;
    EXPECT_EQ(t.minute, c.minute) << shown;
    EXPECT_EQ(t.second, c.second) << shown;
    EXPECT_EQ(t.weekday, c.weekday) << shown;
    EXPECT_EQ(t.zone_name, c.zone) << shown;
  }
}

// The board's clock on the host: the old form by its own rule, any other by the C library's.
TEST(SystemLocalTime, TheBoardsClockOnTheHost) {
  constexpr std::int64_t kAt = 1774746000;  // 2026-03-29 01:00:00 UTC
  for (const auto& [tz, hour, zone] : std::vector<std::tuple<std::string, int, std::string>>{
           {"EST5EDT", 21, "EDT"}, {"Europe/Berlin", 3, "CEST"}, {"CET-1CEST", 3, "CEST"}}) {
    const ScopedTz scoped(tz);
    const LocalTime t = board_local_time(kAt, tz_environment(), system_local_time);
    EXPECT_EQ(t.hour, hour) << tz;
    EXPECT_EQ(t.zone_name, zone) << tz;
  }
}

// Without tzset each time: the same times as system_local_time gives, also on several
// threads at once.
TEST(SystemLocalTime, TheRulesAsReadOnce) {
  const ScopedTz berlin("Europe/Berlin");
  system_local_time(0);
  for (const std::int64_t t : {std::int64_t{1774745999}, std::int64_t{1774746000}, std::int64_t{1798000000}}) {
    const LocalTime read = system_local_time_as_read(t);
    const LocalTime fresh = system_local_time(t);
    EXPECT_EQ(read.hour, fresh.hour) << t;
    EXPECT_EQ(read.zone_name, fresh.zone_name) << t;
  }
  std::vector<std::thread> threads;
  std::vector<int> hours(4, -1);
  for (std::size_t i = 0; i < hours.size(); ++i) {
    threads.emplace_back([&hours, i] { hours[i] = system_local_time_as_read(1774746000).hour; });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(hours, (std::vector<int>{3, 3, 3, 3}));
}

// An instant whose year the C library cannot hold shows as UTC, with valid fields.
TEST(SystemLocalTime, InstantsBeyondTheCLibraryShowAsUtc) {
  const ScopedTz tz("Europe/Berlin");
  for (std::int64_t t : {std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()}) {
    const LocalTime local = system_local_time(t);
    EXPECT_EQ(local.zone_name, "UTC") << t;
    EXPECT_GE(local.month, 1);
    EXPECT_LE(local.month, 12);
    EXPECT_GE(local.weekday, 0);
    EXPECT_LE(local.weekday, 6);
  }
}

}  // namespace
}  // namespace platform
