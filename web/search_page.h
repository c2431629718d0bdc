#pragma once
// search.html: the whole board searched as one types, by the names and the description
// words of every listed file, each result a link to the file's row on its page.
//
// The page holds the list of the area pages; their indexes (search_index.h) are
// scripts beside them, loaded by script elements, not fetched, so that the page works
// opened from the disk (file://) as from a web server, and only when the search page
// is opened. Each word typed must begin a word of the file's name or description
// (search_words.h, whose rule the script follows); the results come in the base's
// order. search.html?q=WORDS opens with WORDS searched, so that a board can link to a
// search; the address follows what is typed. Without JavaScript the page says so and
// links the areas.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace web {

/// One page of files as the search page knows it.
struct SearchablePage {
  std::string name;          // "area-3-2.html"
  std::string title_script;  // the area's title, as the inside of a script's string
  std::size_t page = 1;      // of the area's pages
  std::size_t pages = 1;
};

/// The content of search.html (inside <main>): the heading is the caller's; then the
/// search box, the results and the links to the areas (`area_links`, markup of a list).
void append_search_content(std::string& out, std::string_view area_links);

/// The script of search.html for `pages`.
std::string search_script(const std::vector<SearchablePage>& pages);

}  // namespace web
