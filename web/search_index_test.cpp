#include "web/search_index.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

TEST(SearchIndex, NamesAndWordsWithTheirRows) {
  PageIndex index(CodePage::cp437);
  index.add("LISTER.ZIP", "Lists directories, sorts by name.");
  index.add("UNZIP.ZIP", "A small unpacker for zip archives. Zip zip!");
  index.add("README \"1\".TXT", "");
  EXPECT_EQ(index.rows(), 3u);
  std::string out;
  index.write(out, "area-1.html");
  EXPECT_EQ(out,
            "addIndex(\"area-1.html\",\"LISTER.ZIP\\nUNZIP.ZIP\\nREADME \\\"1\\\".TXT\",\""
            "archives 1|by 0|directories 0|for 1|lister 0|lists 0|name 0|readme 2|small 1|sorts 0|txt 2|"
            "unpacker 1|unzip 1|zip 00\");\n");
  EXPECT_EQ(index.rows(), 0u);
  out.clear();
  index.add("NEXT.ZIP", "");
  index.write(out, "area-1-2.html");
  EXPECT_EQ(out, "addIndex(\"area-1-2.html\",\"NEXT.ZIP\",\"next 0|zip 0\");\n");
}

TEST(SearchIndex, RowNumbersAsDistancesInBase32) {
  PageIndex index(CodePage::cp437);
  // "common" in rows 0 to 39, "rare" in rows 0, 33, 1100 and 1101.
  for (std::size_t row = 0; row < 1102; ++row) {
    std::string description = row < 40 ? "common" : "other";
    if (row == 0 || row == 33 || row == 1100 || row == 1101) description += " rare";
    index.add("F", description);
  }
  std::string out;
  index.write(out, "p.html");
  // 33 - 0 - 1 = 32 = 1*32 + 0: "X0"; 1100 - 33 - 1 = 1066 = 1*1024 + 1*32 + 10: "XXA".
  EXPECT_NE(out.find("|rare 0X0XXA0\""), std::string::npos) << out.substr(out.find("rare"), 20);
  EXPECT_NE(out.find("\"common " + std::string(40, '0') + "|"), std::string::npos);
}

TEST(SearchIndex, ADescriptionAddsWordsUpToTheBoundANameAlways) {
  PageIndex index(CodePage::cp437);
  std::string many;
  for (std::size_t i = 0; i < kMaxDescriptionWords + 10; ++i) many += "w" + std::to_string(i) + " ";
  index.add("FIRST.ZIP", many);
  index.add("LATE.ZIP", "w5 w" + std::to_string(kMaxDescriptionWords + 5));
  std::string out;
  index.write(out, "p.html");
  EXPECT_NE(out.find("|late 1|"), std::string::npos);
  EXPECT_NE(out.find("|w5 00|"), std::string::npos);
  EXPECT_EQ(out.find("|w" + std::to_string(kMaxDescriptionWords + 5) + " "), std::string::npos);
  EXPECT_EQ(index_script_name("area-3-2.html"), "search-area-3-2.js");
}

}  // namespace
}  // namespace web
