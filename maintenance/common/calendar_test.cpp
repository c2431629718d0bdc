// The file dates that an operator writes: 'YYYY-MM-DD' of a day of the calendar.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "maintenance/common/calendar.h"

namespace {

// Each row goes through parse_iso_date alone, so the table covers both the written form and the
// calendar check.
TEST(Calendar, IsoDatesOfTheCalendarOnly) {
  struct Case {
    std::string text;
    bool valid;
  };
  // Leap days are tried on both sides of the century rule: 2000 divides by 400 and has a 29
  // February, while 1900 and 2100 divide by 100 but not by 400 and have none.
  const std::vector<Case> cases = {
      {"2026-12-22", true},  {"2000-02-29", true},   {"2024-02-29", true},   {"0001-01-01", true},
      {"9999-12-31", true},  {"1980-01-31", true},   {"2026-04-30", true},   {"1900-02-29", false},
      {"2026-02-29", false}, {"2100-02-29", false},  {"2026-04-31", false},  {"2026-00-10", false},
      {"2026-13-10", false}, {"2026-10-00", false},  {"0000-01-01", false},  {"2026-1-10", false},
      {"2026/10/10", false}, {"2026-10-10 ", false}, {" 2026-10-10", false}, {"20261010", false},
      {"", false},           {"+026-10-10", false},  {"2026-10-1a", false},  {"10-22-2026", false},
  };
  for (const Case& c : cases) {
    // An accepted text must come back unchanged.
    EXPECT_EQ(parse_iso_date(c.text), c.valid ? std::optional<std::string>(c.text) : std::nullopt) << c.text;
  }
}

}  // namespace
