/*
 * Builds the names of the web site's pages and recognises such names again. is_stale_page_name
 * takes apart what area_page_name, new_page_name and index_script_name put together, so a change
 * to their forms must be made there too.
 */
#include "config/web_page_names.h"

#include <limits>

namespace {

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

/// "<number>" or "-<number>" of an area.
bool is_area_number(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return all_digits(text);
}

}  // namespace

std::optional<std::size_t> parse_page_files(std::string_view value) {
  if (!all_digits(value)) return std::nullopt;
  std::size_t number = 0;
  for (const char c : value) {
    const auto digit = static_cast<std::size_t>(c - '0');
    // Tests before multiplying, so the number can't wrap. If the largest value were 255, then 25
    // followed by 6 would stop here, as 25 > 249 / 10, while 25 followed by 5 would go on to 255.
    if (number > (std::numeric_limits<std::size_t>::max() - digit) / 10) return std::numeric_limits<std::size_t>::max();
    number = number * 10 + digit;
  }
  // Zero is refused because page_count divides by this number.
  if (number < 1) return std::nullopt;
  return number;
}

std::size_t page_count(std::int64_t files, std::size_t per_page) {
  if (files <= 0) return 1;
  const auto count = static_cast<std::uint64_t>(files);
  // Rounds up from the remainder, without a sum that could overflow: 1001 files at 1000 give 1 +
  // 1.
  return static_cast<std::size_t>(count / per_page + (count % per_page != 0 ? 1 : 0));
}

std::string area_page_name(std::int32_t number, std::size_t page) {
  std::string name = "area-" + std::to_string(number);
  if (page > 1) name += '-' + std::to_string(page);
  return name + ".html";
}

std::string new_page_name(std::size_t page) {
  return page > 1 ? "new-" + std::to_string(page) + ".html" : std::string("new.html");
}

std::string index_script_name(std::string_view page_name) {
  std::string_view stem = page_name;
  if (stem.ends_with(".html")) stem.remove_suffix(5);
  return "search-" + std::string(stem) + ".js";
}

bool is_stale_page_name(std::string_view name) {
  std::string_view stem;
  if (name.starts_with("search-") && name.ends_with(".js")) {
    // 7 characters of "search-" and 3 of ".js" go.
    stem = name.substr(7, name.size() - 10);
  } else if (name.ends_with(".html")) {
    stem = name.substr(0, name.size() - 5);
    if (stem.starts_with("new-")) {
      const std::string_view page = stem.substr(4);
      return all_digits(page) && !page.starts_with('0');
    }
  } else {
    return false;
  }
  if (!stem.starts_with("area-")) return false;
  stem.remove_prefix(5);
  // "<number>" or "<number>-<page>", the number perhaps below 0.
  const std::size_t dash = stem.find('-', 1);
  // The search began at index 1 to pass over a minus sign: "-3-40" splits into "-3" and "40".
  if (dash == std::string_view::npos) return is_area_number(stem);
  const std::string_view page = stem.substr(dash + 1);
  return is_area_number(stem.substr(0, dash)) && all_digits(page) && !page.starts_with('0');
}
