#pragma once
// The board's texts as the characters that the web pages show, for the places that
// need them as text rather than as markup (the search index, the anchors of rows):
// the same characters as html_text.h writes, before any escaping. Each byte of a
// single-byte code page is its character there; UTF-8 is read sequence by sequence.
// Tab and line feed stay, carriage returns are dropped, any other control character
// (and each byte of malformed UTF-8, and the controls U+0080 to U+009F) is U+FFFD.
#include <string>
#include <string_view>

#include "web/code_page.h"

namespace web {

/// Calls `each(c)` with every character of `bytes`, read in `page`, in order.
template <typename Each>
void for_each_character(std::string_view bytes, CodePage page, Each&& each);

/// The characters of `bytes` as UTF-8.
std::string board_text(std::string_view bytes, CodePage page);

// --- implementation ---

namespace detail {
/// The character at `p` (of `left` bytes, left >= 1), or none (-1) for a carriage
/// return; `used` is set to the bytes it takes.
long character_at(const unsigned char* p, std::size_t left, CodePage page, std::size_t& used);
}  // namespace detail

template <typename Each>
void for_each_character(std::string_view bytes, CodePage page, Each&& each) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t left = bytes.size();
  while (left > 0) {
    std::size_t used = 1;
    const long c = detail::character_at(p, left, page, used);
    if (c >= 0) each(static_cast<char32_t>(c));
    p += used;
    left -= used;
  }
}

}  // namespace web
