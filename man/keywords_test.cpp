// The settings page names every keyword that the readers know, and no other: its
// SETTINGS FILE list holds the settings keywords, its AREA DEFINITION FILE section
// the area keywords (.Ic words), so a keyword added to a table must be described.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "config/area_file.h"
#include "config/settings_file.h"

namespace {

std::string page_text() {
  const char* root = std::getenv("ZENTROVA_SOURCE_DIR");
  std::ifstream in(std::string(root != nullptr ? root : ".") + "/man/zentrova.prm.5");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

/// The words that follow "Ic" on the mdoc lines of section `name` whose line starts
/// with `line_start` (".It Ic " or ".").
std::set<std::string> keywords_of_section(const std::string& page, std::string_view name,
                                          std::string_view line_start) {
  std::set<std::string> words;
  std::istringstream lines(page);
  bool inside = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".Sh ", 0) == 0) {
      inside = line.substr(4) == name;
      continue;
    }
    if (!inside || line.rfind(line_start, 0) != 0) continue;
    std::istringstream macro_words(line);
    std::string word, previous;
    while (macro_words >> word) {
      if (previous == "Ic" || previous == ".Ic") words.insert(word);
      previous = word;
    }
  }
  return words;
}

template <std::size_t N>
std::set<std::string> table(const std::array<std::string_view, N>& keywords) {
  return {keywords.begin(), keywords.end()};
}

TEST(SettingsPage, DescribesEveryKeywordOfBothFiles) {
  const std::string page = page_text();
  ASSERT_FALSE(page.empty()) << "man/zentrova.prm.5 not found";
  EXPECT_EQ(keywords_of_section(page, "SETTINGS FILE", ".It Ic "), table(kSettingsKeywords));
  EXPECT_EQ(keywords_of_section(page, "AREA DEFINITION FILE", "."), table(kAreaKeywords));
}

}  // namespace
