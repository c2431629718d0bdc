#pragma once
// Whether the bytes of a FILE_ID.DIZ are text. The descriptions of a board are text in
// any code page: CP437 art (bytes above 127, and the glyphs of the low bytes that art
// uses here and there), ANSI colour codes (ESC [ ... m), tabs, any line ends. What is
// not text is some other file under that name (a signature, a program):
//   - it holds a NUL byte, or
//   - most of its bytes are control codes other than CR, LF, tab and ESC.
// The padding that old transfers and editors left after a text (NUL bytes and Ctrl-Z
// at its end) does not count.
#include <optional>
#include <string>
#include <string_view>

/// Why `bytes` are not text ("it holds NUL bytes", "it is mostly control codes"), or
/// nullopt when they are.
std::optional<std::string> why_not_text(std::string_view bytes);
