#pragma once
// The names of the web site's pages, as the settings make them: both the site that
// writes them and `filebase check`, which names what a run would replace, go by these.
//   index.html                       the areas
//   search.html                      the search of the whole board
//   new.html, new-2.html, ...        the new files, at most WEBPAGEFILES a page
//   area-<n>.html, area-<n>-2.html   each listed area's files, at most WEBPAGEFILES a page
//   search-<page>.js                 the search index of each area page
// WEBPAGEFILES is written as decimal digits of a number of at least 1 (default
// kDefaultPageFiles).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::size_t kDefaultPageFiles = 1000;
inline constexpr const char* kIndexPageName = "index.html";
inline constexpr const char* kSearchPageName = "search.html";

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

/// "search-<page without .html>.js": the name of the search index of `page_name`.
std::string index_script_name(std::string_view page_name);

/// True for a name of a page that a site may leave behind when the board shrinks: an
/// area's page, a further page of the new files, a page's search index.
bool is_stale_page_name(std::string_view name);
