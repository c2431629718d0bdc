/*
 * Checks page names, page counts and the reading of WEBPAGEFILES against written-out values, so a
 * change in a name's form shows here.
 */
#include "config/web_page_names.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Leading zeros are accepted, signs are not, and a number too large for std::size_t gives the
// largest one instead of none.
TEST(WebPageNames, PageFilesAsWritten) {
  const struct {
    std::string_view value;
    std::optional<std::size_t> expected;
  } cases[] = {
      {"1000", 1000},  {"1", 1},          {"0007", 7},        {"0", std::nullopt}, {"", std::nullopt},
      {"-5", std::nullopt}, {"+5", std::nullopt}, {"5X", std::nullopt}, {"1E3", std::nullopt},
      {"99999999999999999999999", std::numeric_limits<std::size_t>::max()},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_page_files(c.value), c.expected) << c.value;
}

TEST(WebPageNames, NamesAndCounts) {
  EXPECT_EQ(area_page_name(3), "area-3.html");
  EXPECT_EQ(area_page_name(3, 1), "area-3.html");
  EXPECT_EQ(area_page_name(3, 2), "area-3-2.html");
  // The minus sign follows the separator, hence two dashes in a row.
  EXPECT_EQ(area_page_name(-4, 10), "area--4-10.html");
  EXPECT_EQ(new_page_name(1), "new.html");
  EXPECT_EQ(new_page_name(2), "new-2.html");
  EXPECT_EQ(index_script_name("area-3-2.html"), "search-area-3-2.js");
  const struct {
    std::int64_t files;
    std::size_t per_page;
    std::size_t pages;
  } counts[] = {{0, 1000, 1}, {1, 1000, 1}, {1000, 1000, 1}, {1001, 1000, 2}, {50000, 1000, 50}, {7, 1, 7}};
  // 1000 files fill one page exactly and 1001 need a second; an empty list still has its page.
  for (const auto& c : counts) EXPECT_EQ(page_count(c.files, c.per_page), c.pages) << c.files;
}

TEST(WebPageNames, TheNamesASiteMayLeaveBehind) {
  for (const char* name : {"area-1.html", "area-12-2.html", "area--3.html", "area--3-40.html", "new-2.html",
                           "new-17.html", "search-area-1.js", "search-area-12-3.js", "search-area--3-2.js"}) {
    EXPECT_TRUE(is_stale_page_name(name)) << name;
  }
  // Near misses: page numbers have no leading zero, and in "area-1-2-3.html" the page part would
  // be "2-3", which is not all digits.
  for (const char* name : {"index.html", "new.html", "search.html", "new-1x.html", "new-02.html", "new-.html",
                           "area-.html", "area-x.html", "area-1-.html", "area-1-02.html", "area-1-2-3.html",
                           "area-1.htm", "search-new-2.js", "search-area-1.html", "style.css", "area-1.html~"}) {
    EXPECT_FALSE(is_stale_page_name(name)) << name;
  }
}

}  // namespace
