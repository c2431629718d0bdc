#pragma once
// The pager of a page of more than one (an area's, the new files'): links to the first,
// previous, next and last page, and "page 2 of 50". The pages' names are
// config/web_page_names.h's.
#include <cstddef>
#include <string>
#include <string_view>

namespace web {

/// The pager of page `page` of `pages` (more than one), whose names `name_of` gives.
template <typename NameOf>
void append_pager(std::string& out, std::size_t page, std::size_t pages, NameOf&& name_of);

// --- implementation ---

namespace detail {
void append_pager_link(std::string& out, std::string_view text, const std::string* target, const char* rel);
}  // namespace detail

template <typename NameOf>
void append_pager(std::string& out, std::size_t page, std::size_t pages, NameOf&& name_of) {
  const std::string first = name_of(std::size_t{1});
  const std::string last = name_of(pages);
  const std::string previous = page > 1 ? name_of(page - 1) : std::string();
  const std::string next = page < pages ? name_of(page + 1) : std::string();
  out += "<nav class=\"pager\" aria-label=\"Pages\">";
  detail::append_pager_link(out, "First", page > 1 ? &first : nullptr, nullptr);
  out += ' ';
  detail::append_pager_link(out, "Previous", page > 1 ? &previous : nullptr, "prev");
  out += " <span>page " + std::to_string(page) + " of " + std::to_string(pages) + "</span> ";
  detail::append_pager_link(out, "Next", page < pages ? &next : nullptr, "next");
  out += ' ';
  detail::append_pager_link(out, "Last", page < pages ? &last : nullptr, nullptr);
  out += "</nav>\n";
}

}  // namespace web
