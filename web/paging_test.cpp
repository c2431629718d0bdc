/*
 * Compares the whole pager markup for the first, middle and last of three pages, which shows at
 * both ends which entries turn from links into plain text.
 */
#include "web/paging.h"

#include <gtest/gtest.h>

#include "config/web_page_names.h"

namespace web {
namespace {

TEST(Paging, ThePager) {
  // Page 1 of area 3 has no page number in its name: area-3.html, then area-3-2.html. On the
  // middle page First and Previous therefore share one target.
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
