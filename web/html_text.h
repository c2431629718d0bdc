#pragma once
// Texts of the board as the text of a web page: converted from the board's code page
// to UTF-8 and escaped, so that no text of the base can become markup.
#include <string>
#include <string_view>

#include "web/code_page.h"

namespace web {

/// Appends `bytes`, read in `page`, to `out` as UTF-8 that may stand in an element's
/// text or in a quoted attribute value: "&", "<", ">", '"' and "'" as character
/// references; tab and line feed kept; carriage returns dropped; any other control
/// character, and each byte of malformed UTF-8, as U+FFFD.
void append_html_text(std::string& out, std::string_view bytes, CodePage page);

/// The same as a string of its own.
std::string html_text(std::string_view bytes, CodePage page);

}  // namespace web
