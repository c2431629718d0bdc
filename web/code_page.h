#pragma once
// The code pages in which boards keep their texts, and what each byte of them is in
// Unicode.
#include <optional>
#include <string_view>

namespace web {

enum class CodePage { cp437, cp850, cp866, cp1252, utf8 };

/// The page that a WEBCODEPAGE value names: 437, 850, 866, 1252 or UTF-8 (also UTF8,
/// in either case); none for anything else.
std::optional<CodePage> code_page_named(std::string_view name);

/// The Unicode code point of `byte` in a single-byte page (every page but utf8);
/// U+FFFD for a byte that the page leaves undefined.
char32_t code_point(CodePage page, unsigned char byte);

}  // namespace web
