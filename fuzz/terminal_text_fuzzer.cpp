// Fuzz target: what filebase shows of a text on a terminal, on any bytes, in every
// display and code page. Whatever the base holds, nothing a terminal obeys may come
// out: on a terminal that is not UTF-8 no C0 control but line feed and tab, and no
// DEL; on a UTF-8 terminal well-formed UTF-8 with no control character (C0, DEL, C1)
// but those. A carriage return may stand only before a line feed. Without a terminal
// the bytes come out as they are.
//
// Input layout: the first byte picks the display and the code page, the rest is the
// text.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "codepage/code_page.h"
#include "fuzz/fuzz_check.h"
#include "maintenance/common/terminal_text.h"

namespace {

constexpr std::array<codepage::CodePage, 5> kPages = {codepage::CodePage::cp437, codepage::CodePage::cp850,
                                                      codepage::CodePage::cp866, codepage::CodePage::cp1252,
                                                      codepage::CodePage::utf8};
constexpr std::array<TerminalDisplay::Kind, 3> kKinds = {
    TerminalDisplay::Kind::bytes, TerminalDisplay::Kind::controls_escaped, TerminalDisplay::Kind::utf8};

bool line_end_at(std::string_view text, std::size_t i) { return i + 1 < text.size() && text[i + 1] == '\n'; }

void check_no_c0_or_delete(std::string_view out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<unsigned char>(out[i]);
    FUZZ_CHECK(byte >= 0x20 || byte == '\n' || byte == '\t' || (byte == '\r' && line_end_at(out, i)));
    FUZZ_CHECK(byte != 0x7F);
  }
}

void check_utf8_without_controls(std::string_view out) {
  const auto* p = reinterpret_cast<const unsigned char*>(out.data());
  const auto* const end = p + out.size();
  while (p < end) {
    if (*p < 0x80) {
      ++p;
      continue;
    }
    const std::size_t length = codepage::utf8_sequence_length(p, static_cast<std::size_t>(end - p));
    FUZZ_CHECK(length != 0);
    FUZZ_CHECK(!(p[0] == 0xC2 && p[1] <= 0x9F));  // no C1 control
    p += length;
  }
  check_no_c0_or_delete(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const TerminalDisplay display{kKinds[data[0] % kKinds.size()], kPages[(data[0] / kKinds.size()) % kPages.size()]};
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string out = shown(text, display);
  switch (display.kind) {
    case TerminalDisplay::Kind::bytes:
      FUZZ_CHECK_TEXT(out, std::string(text));
      break;
    case TerminalDisplay::Kind::controls_escaped:
      check_no_c0_or_delete(out);
      break;
    case TerminalDisplay::Kind::utf8:
      check_utf8_without_controls(out);
      break;
  }
  return 0;
}
