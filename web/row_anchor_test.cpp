#include "web/row_anchor.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace web
