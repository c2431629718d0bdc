#include "web/row_anchor.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "web/board_text.h"

namespace web {
namespace {

TEST(RowAnchors, FromTheNameAsShownOnePerRow) {
  RowAnchors anchors;
  EXPECT_EQ(anchors.next("LISTER.ZIP", CodePage::cp437), "f-LISTER.ZIP");
  EXPECT_EQ(anchors.next("my file#1 (new)_2.zip", CodePage::cp437), "f-my_20file_231_20_28new_29_5F2.zip");
  EXPECT_EQ(anchors.next("\x84rger", CodePage::cp437), "f-_C3_A4rger");  // as shown: U+00E4 in UTF-8
  EXPECT_EQ(anchors.next("\xC3\xA4rger", CodePage::utf8), "f-_C3_A4rger~2");
  EXPECT_EQ(anchors.next("LISTER.ZIP", CodePage::cp437), "f-LISTER.ZIP~2");
  EXPECT_EQ(anchors.next("LISTER.ZIP", CodePage::cp437), "f-LISTER.ZIP~3");
  EXPECT_EQ(anchors.next("lister.zip", CodePage::cp437), "f-lister.zip");  // anchors tell case apart
  anchors.clear();
  EXPECT_EQ(anchors.next("LISTER.ZIP", CodePage::cp437), "f-LISTER.ZIP");
}

// Every byte of every code page, alone and after plain letters: the anchor is "f-" and
// the name as shown (board_text.h) in UTF-8, escaped byte by byte.
TEST(RowAnchors, EveryByteAsShown) {
  const auto escaped = [](const std::string& shown) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "f-";
    for (const char c : shown) {
      const auto byte = static_cast<unsigned char>(c);
      if (std::isalnum(byte) != 0 || byte == '-' || byte == '.') {
        out += c;
      } else {
        out += {'_', kHex[byte >> 4], kHex[byte & 0x0F]};
      }
    }
    return out;
  };
  for (const CodePage page : {CodePage::cp437, CodePage::cp850, CodePage::cp866, CodePage::cp1252, CodePage::utf8}) {
    for (int byte = 0; byte < 256; ++byte) {
      for (const std::string& before : {std::string(), std::string("ab c")}) {
        const std::string name = before + static_cast<char>(byte) + "z";
        RowAnchors anchors;
        EXPECT_EQ(anchors.next(name, page), escaped(board_text(name, page))) << static_cast<int>(page) << " " << byte;
      }
    }
  }
}

}  // namespace
}  // namespace web
