#pragma once
// Big areas in pages: at most WEBPAGEFILES files a page (default kDefaultPageFiles).
// An area's first page is area-<number>.html, its further pages area-<number>-2.html
// and on; the new files' pages are new.html, new-2.html and on. Each page of more than
// one has a pager: links to the first, previous, next and last page, and "page 2 of 50".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web {

inline constexpr std::size_t kDefaultPageFiles = 1000;

/// WEBPAGEFILES as written: decimal digits of a number of at least 1 (one beyond the
/// range of a size is its end); none for anything else.
std::optional<std::size_t> parse_page_files(std::string_view value);

/// The pages that `files` files take at `per_page` a page: at least one.
std::size_t page_count(std::int64_t files, std::size_t per_page);

/// Page `page` (from 1) of the area with `number`: "area-<number>.html" for the first,
/// "area-<number>-<page>.html" for the others.
std::string area_page_name(std::int32_t number, std::size_t page = 1);

/// Page `page` (from 1) of the new files: "new.html", "new-<page>.html".
std::string new_page_name(std::size_t page);

/// True for a name of a page that a site may leave behind when the board shrinks: an
/// area's page, a further page of the new files, a page's search index.
bool is_stale_page_name(std::string_view name);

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
