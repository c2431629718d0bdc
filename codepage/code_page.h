#pragma once
// The code pages in which boards keep their texts, and what each byte of them is in
// Unicode: the web pages show the texts so, and filebase so on a UTF-8 terminal.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace codepage {

enum class CodePage { cp437, cp850, cp866, cp1252, utf8 };

/// The page that a name given by the operator (WEBCODEPAGE, filebase --codepage)
/// names: 437, 850, 866, 1252 or UTF-8 (also UTF8, in either case); none for anything
/// else.
std::optional<CodePage> code_page_named(std::string_view name);

/// The Unicode code point of `byte` in a single-byte page (every page but utf8);
/// U+FFFD for a byte that the page leaves undefined.
char32_t code_point(CodePage page, unsigned char byte);

/// The length of the well-formed UTF-8 sequence at `p` (of `left` bytes, left >= 1)
/// whose first byte is 0x80 or more: 2 to 4; 0 when it is malformed (overlong, a
/// surrogate, beyond U+10FFFF, cut short). U+0080 to U+009F are well formed here.
std::size_t utf8_sequence_length(const unsigned char* p, std::size_t left);

/// Appends the UTF-8 form of `c` (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, char32_t c);

}  // namespace codepage
