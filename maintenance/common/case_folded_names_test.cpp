// The set of names compared ignoring ASCII case that matches description files to the
// files of a directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maintenance/common/case_folded_names.h"

namespace {

TEST(CaseFoldedNames, NumbersNamesIgnoringAsciiCaseOnly) {
  CaseFoldedNames names;
  EXPECT_EQ(names.find("anything"), CaseFoldedNames::npos);
  struct Step {
    std::string name;
    std::size_t number;
    bool is_new;
  };
  const std::vector<Step> steps = {
      {"File_Id.Diz", 0, true},  {"FILE_ID.DIZ", 0, false}, {"file_id.diz", 0, false},
      {"file_id.diz ", 1, true},  // a trailing blank is part of the name
      {"\xe9t\xe9.txt", 2, true}, {"\xc9T\xc9.TXT", 3, true},  // only a-z have a case
      {"", 4, true},             {"[]^_`{", 5, true},          // bytes around the letters stay
      {"eightch.", 6, true},     {"EIGHTCH.", 6, false},       // whole words of eight bytes
      {"a-name-of-sixteen", 7, true}, {"A-NAME-OF-SIXTEEN", 7, false},
      {"a-name-of-sixteeN", 7, false}, {"a-name-of-sixteem", 8, true},
  };
  for (const Step& step : steps) {
    const auto [number, is_new] = names.insert(step.name);
    EXPECT_EQ(number, step.number) << step.name;
    EXPECT_EQ(is_new, step.is_new) << step.name;
  }
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(names.folded(0), "FILE_ID.DIZ");
  EXPECT_EQ(names.folded(2), "\xe9T\xe9.TXT");
  EXPECT_EQ(names.folded(5), "[]^_`{");
  EXPECT_EQ(names.find("fILE_iD.dIZ"), 0u);
  EXPECT_EQ(names.find("\xe9T\xe9.txt"), 2u);
  EXPECT_EQ(names.find("[]~_`{"), CaseFoldedNames::npos);
  EXPECT_EQ(names.find("FILE_ID.DI"), CaseFoldedNames::npos);
}

TEST(CaseFoldedNames, KeepsEveryNameAsTheTableGrows) {
  CaseFoldedNames names;
  constexpr std::size_t kNames = 50000;
  for (std::size_t i = 0; i < kNames; ++i) {
    const std::string name = "name-" + std::to_string(i) + (i % 2 == 0 ? ".zip" : ".ZIP");
    ASSERT_EQ(names.insert(name).first, i) << name;
  }
  for (std::size_t i = 0; i < kNames; ++i) {
    const std::string other_case = "NAME-" + std::to_string(i) + (i % 2 == 0 ? ".ZIP" : ".zip");
    ASSERT_EQ(names.find(other_case), i) << other_case;
    ASSERT_EQ(names.folded(i), "NAME-" + std::to_string(i) + ".ZIP");
  }
  EXPECT_EQ(names.find("name-50000.zip"), CaseFoldedNames::npos);
  EXPECT_EQ(names.size(), kNames);
}

}  // namespace
