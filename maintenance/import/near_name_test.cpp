// The near name that a FILES.BBS entry naming no file most likely meant.
#include "maintenance/import/near_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NearName, StepsBetweenNames) {
  struct Case {
    const char* a;
    const char* b;
    std::size_t steps;  // 3: more than 2
  };
  const Case cases[] = {
      {"IFP1S158.ZIP", "IFP1P158.ZIP", 1}, {"TOOL.ZIP", "TOOL.ZIP", 0},    {"TOOL.ZIP", "TOLO.ZIP", 1},
      {"TOOL.ZIP", "TOOLS.ZIP", 1},        {"TOOLS.ZIP", "TOOL.ZIP", 1},   {"GAME1.ZIP", "GAME12.ARJ", 3},
      {"ABC", "XYZ", 3},                   {"A.ZIP", "B.ARJ", 3},          {"README.TXT", "REDAME.TXT", 1},
      {"SETUP.EXE", "SETUP.EXE.BAK", 3},   {"", "AB", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(name_distance(c.a, c.b, 2), c.steps) << c.a << " " << c.b;
}

TEST(NearName, TheNearestNameOfTheDirectory) {
  NearNames names({"ifp1p158.zip", "IFP1P159.ZIP", "readme.txt", "A.ZIP", "B.ZIP", "tool.zip", "tools.zip"});
  struct Case {
    const char* entry;
    const char* near;  // null: none
  };
  const Case cases[] = {
      {"ifp1s158.zip", "ifp1p158.zip"},
      {"ifp1p15x.zip", "IFP1P159.ZIP"},  // both 1 step away: the first in byte order
      {"IFP1P158.ZIP.OLD", nullptr},
      {"READ.ME", nullptr},
      {"RAEDME.TXT", "readme.txt"},
      {"C.ZIP", "A.ZIP"},
      {"AB", nullptr},  // too short to guess at
      {"TOOL.ZIP", "tools.zip"},  // the file of the same name is no near name of it
      {"toolz.zip", "tool.zip"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> near = names.near(c.entry);
    if (c.near == nullptr) {
      EXPECT_FALSE(near.has_value()) << c.entry << ": " << near.value_or("");
    } else {
      EXPECT_EQ(near, c.near) << c.entry;
    }
  }
}

}  // namespace
