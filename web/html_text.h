#pragma once
// Texts of the board as the text of a web page: converted from the board's code page
// to UTF-8 and escaped, so that no text of the base can become markup.
#include <cstddef>
#include <string>
#include <string_view>

#include "web/code_page.h"

namespace web {

/// The most bytes that put_html_text writes for `size` bytes of text.
constexpr std::size_t html_text_capacity(std::size_t size) { return 6 * size; }

/// Writes `bytes`, read in `page`, at `out` (room for html_text_capacity bytes) as
/// UTF-8 that may stand in an element's text or in a quoted attribute value: "&", "<",
/// ">", '"' and "'" as character references; tab and line feed kept; carriage returns
/// dropped; any other control character, and each byte of malformed UTF-8, as U+FFFD.
/// Returns the end of what it wrote.
char* put_html_text(char* out, std::string_view bytes, CodePage page);

/// The same, appended to `out`.
void append_html_text(std::string& out, std::string_view bytes, CodePage page);

/// The same as a string of its own.
std::string html_text(std::string_view bytes, CodePage page);

}  // namespace web
