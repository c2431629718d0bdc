#include "web/paging.h"

#include <gtest/gtest.h>

#include <limits>

namespace web {
namespace {

TEST(Paging, PageFilesAsWritten) {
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

TEST(Paging, NamesAndCounts) {
  EXPECT_EQ(area_page_name(3), "area-3.html");
  EXPECT_EQ(area_page_name(3, 1), "area-3.html");
  EXPECT_EQ(area_page_name(3, 2), "area-3-2.html");
  EXPECT_EQ(area_page_name(-4, 10), "area--4-10.html");
  EXPECT_EQ(new_page_name(1), "new.html");
  EXPECT_EQ(new_page_name(2), "new-2.html");
  const struct {
    std::int64_t files;
    std::size_t per_page;
    std::size_t pages;
  } counts[] = {{0, 1000, 1}, {1, 1000, 1}, {1000, 1000, 1}, {1001, 1000, 2}, {50000, 1000, 50}, {7, 1, 7}};
  for (const auto& c : counts) EXPECT_EQ(page_count(c.files, c.per_page), c.pages) << c.files;
}

TEST(Paging, TheNamesASiteMayLeaveBehind) {
  for (const char* name : {"area-1.html", "area-12-2.html", "area--3.html", "area--3-40.html", "new-2.html",
                           "new-17.html", "search-area-1.js", "search-area-12-3.js", "search-area--3-2.js"}) {
    EXPECT_TRUE(is_stale_page_name(name)) << name;
  }
  for (const char* name : {"index.html", "new.html", "search.html", "new-1x.html", "new-02.html", "new-.html",
                           "area-.html", "area-x.html", "area-1-.html", "area-1-02.html", "area-1-2-3.html",
                           "area-1.htm", "search-new-2.js", "search-area-1.html", "style.css", "area-1.html~"}) {
    EXPECT_FALSE(is_stale_page_name(name)) << name;
  }
}

TEST(Paging, ThePager) {
  const auto name = [](std::size_t page) { return area_page_name(3, page); };
  std::string first, middle, last;
  append_pager(first, 1, 3, name);
  append_pager(middle, 2, 3, name);
  append_pager(last, 3, 3, name);
  EXPECT_EQ(first,
            "<nav class=\"pager\" aria-label=\"Pages\"><span>First</span> <span>Previous</span> "
            "<span>page 1 of 3</span> <a href=\"area-3-2.html\" rel=\"next\">Next</a> "
            "<a href=\"area-3-3.html\">Last</a></nav>\n");
  EXPECT_EQ(middle,
            "<nav class=\"pager\" aria-label=\"Pages\"><a href=\"area-3.html\">First</a> "
            "<a href=\"area-3.html\" rel=\"prev\">Previous</a> <span>page 2 of 3</span> "
            "<a href=\"area-3-3.html\" rel=\"next\">Next</a> <a href=\"area-3-3.html\">Last</a></nav>\n");
  EXPECT_EQ(last,
            "<nav class=\"pager\" aria-label=\"Pages\"><a href=\"area-3.html\">First</a> "
            "<a href=\"area-3-2.html\" rel=\"prev\">Previous</a> <span>page 3 of 3</span> "
            "<span>Next</span> <span>Last</span></nav>\n");
}

}  // namespace
}  // namespace web
