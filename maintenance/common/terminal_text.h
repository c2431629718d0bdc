#pragma once
// The base's texts as a terminal shows them. Names, descriptions and uploaders are
// chosen by callers and may hold control sequences that a terminal would obey (clear
// the screen, set its title, ...). So when a stream is a terminal:
//   - on a UTF-8 terminal the text is converted from the board's code page to UTF-8
//     (as the web pages convert it), and every control character but line feed and
//     tab, C0, DEL and U+0080 to U+009F, is shown escaped, as are the bytes that are
//     no character of the code page (malformed UTF-8, the bytes 1252 leaves undefined);
//   - on any other terminal the bytes stay, but the C0 controls (but line feed and
//     tab) and DEL are shown escaped.
// A carriage return before a line feed is a line end (export writes them) and stays;
// alone, it would let a text write over its line. An escaped byte is shown as \x and
// its two hexadecimal digits (ESC as \x1b, a C1 control of UTF-8 as its two bytes
// \xc2\x9b): the stored bytes, in the form of the program's other messages. Output that is no terminal keeps its bytes, and so
// does a terminal when the user asks for the bytes (--raw).
#include <string>
#include <string_view>

#include "codepage/code_page.h"

struct TerminalDisplay {
  enum class Kind {
    bytes,             // no terminal, or the bytes asked for: as they are
    controls_escaped,  // a terminal that is not UTF-8
    utf8,              // a UTF-8 terminal: converted, controls escaped
  };
  Kind kind = Kind::bytes;
  codepage::CodePage page = codepage::CodePage::cp437;  // of the texts, for Kind::utf8
};

/// How a stream shows texts: `terminal`, whether it is one; `utf8`, whether the
/// locale's character set is UTF-8; `raw`, the bytes asked for; `page`, the board's.
TerminalDisplay terminal_display(bool terminal, bool utf8, bool raw, codepage::CodePage page);

/// `text` as `display` shows it.
std::string shown(std::string_view text, const TerminalDisplay& display);
