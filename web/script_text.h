#pragma once
// Texts of the board inside the pages' scripts: the characters that the pages show
// (board_text.h) as the inside of a double-quoted JavaScript string, so that no text
// of the base can end the string or the script: '"' and '\' escaped, tab and line feed
// as \t and \n, '<' as \x3C (no "</script" can appear), U+2028 and U+2029 as escapes.
#include <string>
#include <string_view>

#include "web/code_page.h"

namespace web {

/// Appends `bytes`, read in `page`, to `out` as the inside of a JavaScript string.
void append_script_text(std::string& out, std::string_view bytes, CodePage page);

/// The same for a text that is UTF-8 already (of the program's own).
void append_script_utf8(std::string& out, std::string_view utf8);

}  // namespace web
