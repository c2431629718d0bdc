#include "web/search_index.h"

#include <gtest/gtest.h>

#include <string>

namespace web {
namespace {

TEST(SearchIndex, NamesAndDescriptionWordsWithTheirRows) {
  PageIndex index(CodePage::cp437);
  index.add("LISTER.ZIP", "Lists directories, sorts by name.");
  index.add("UNZIP.ZIP", "A small unpacker for zip archives. Zip zip!");
  index.add("README \"1\".TXT", "");
  std::string out;
  index.write_piece(out, "area-1.html");
  EXPECT_EQ(out,
            "addIndex(\"area-1.html\",0,\"LISTER.ZIP\\x01UNZIP.ZIP\\x01README \\\"1\\\".TXT\",\""
            "archives 1|by 0|directories 0|for 1|lists 0|name 0|small 1|sorts 0|unpacker 1|zip 1\");\n");
  index.next_page();
  out.clear();
  index.add("NEXT.ZIP", "");
  index.write_piece(out, "area-1-2.html");
  EXPECT_EQ(out, "addIndex(\"area-1-2.html\",0,\"NEXT.ZIP\",\"\");\n");
  // A name may hold a line feed, which the page shows: it stays one name.
  out.clear();
  index.next_page();
  index.add("TWO\nLINES.ZIP", "");
  index.add("ONE.ZIP", "");
  index.write_piece(out, "p.html");
  EXPECT_EQ(out, "addIndex(\"p.html\",0,\"TWO\\nLINES.ZIP\\x01ONE.ZIP\",\"\");\n");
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
  index.write_piece(out, "p.html");
  // 33 - 0 - 1 = 32 = 1*32 + 0: "X0"; 1100 - 33 - 1 = 1066 = 1*1024 + 1*32 + 10: "XXA".
  EXPECT_NE(out.find("|rare 0X0XXA0\""), std::string::npos) << out.substr(out.find("rare"), 20);
  EXPECT_NE(out.find(",\"common " + std::string(40, '0') + "|"), std::string::npos);
}

// A piece ends at its bound of words or of rows; the next one goes on with the page's
// next row, and every word is in one of them.
TEST(SearchIndex, PiecesOfBoundedSize) {
  PageIndex index(CodePage::cp437, 3, 100);
  std::string out;
  const char* descriptions[] = {"alpha beta", "gamma", "delta alpha", "epsilon"};
  const char* names[] = {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"};
  for (std::size_t i = 0; i < 4; ++i) {
    index.add(names[i], descriptions[i]);
    if (index.full()) index.write_piece(out, "area-2.html");
  }
  index.write_piece(out, "area-2.html");
  EXPECT_EQ(out,
            "addIndex(\"area-2.html\",0,\"A.ZIP\\x01B.ZIP\",\"alpha 0|beta 0|gamma 1\");\n"
            "addIndex(\"area-2.html\",2,\"C.ZIP\\x01D.ZIP\",\"alpha 0|delta 0|epsilon 1\");\n");
}

}  // namespace
}  // namespace web
