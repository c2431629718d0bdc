#include "maintenance/common/terminal_text.h"

#include "maintenance/common/byte_text.h"

namespace {

constexpr char32_t kUndefined = 0xFFFD;  // what code_point gives for a byte of no character

/// A control character that a terminal may obey: C0 but line feed and tab, DEL, C1.
bool is_control(char32_t c) { return (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F); }

/// A carriage return before a line feed ends a line (as in what export writes) and
/// stays; a carriage return alone would let a text write over its line.
bool is_line_end_at(std::string_view text, std::size_t i) {
  return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
}

void append_controls_escaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80 && is_control(byte) && !is_line_end_at(text, i)) {
      append_escaped_byte(out, byte);
    } else {
      out.push_back(text[i]);
    }
  }
}

void append_single_byte_page(std::string& out, std::string_view text, codepage::CodePage page) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const char32_t point = codepage::code_point(page, byte);
    if ((is_control(point) && !is_line_end_at(text, i)) || point == kUndefined) {
      append_escaped_byte(out, byte);
    } else {
      codepage::append_utf8(out, point);
    }
  }
}

void append_utf8_page(std::string& out, std::string_view text) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const auto* p = begin;
  while (p < end) {
    if (*p < 0x80) {
      if (is_control(*p) && !is_line_end_at(text, static_cast<std::size_t>(p - begin))) {
        append_escaped_byte(out, *p);
      } else {
        out.push_back(static_cast<char>(*p));
      }
      ++p;
      continue;
    }
    const std::size_t length = codepage::utf8_sequence_length(p, static_cast<std::size_t>(end - p));
    const bool c1 = length == 2 && p[0] == 0xC2 && p[1] <= 0x9F;
    if (length == 0 || c1) {
      // The bytes of a control, or a byte that begins no character, one by one.
      for (std::size_t i = 0; i < (c1 ? 2 : 1); ++i) append_escaped_byte(out, *p++);
      continue;
    }
    out.append(reinterpret_cast<const char*>(p), length);
    p += length;
  }
}

}  // namespace

TerminalDisplay terminal_display(bool terminal, bool utf8, bool raw, codepage::CodePage page) {
  TerminalDisplay display;
  display.page = page;
  if (!terminal || raw) {
    display.kind = TerminalDisplay::Kind::bytes;
  } else {
    display.kind = utf8 ? TerminalDisplay::Kind::utf8 : TerminalDisplay::Kind::controls_escaped;
  }
  return display;
}

std::string shown(std::string_view text, const TerminalDisplay& display) {
  std::string out;
  switch (display.kind) {
    case TerminalDisplay::Kind::bytes:
      out = text;
      break;
    case TerminalDisplay::Kind::controls_escaped:
      out.reserve(text.size());
      append_controls_escaped(out, text);
      break;
    case TerminalDisplay::Kind::utf8:
      out.reserve(text.size() * 2);
      if (display.page == codepage::CodePage::utf8) {
        append_utf8_page(out, text);
      } else {
        append_single_byte_page(out, text, display.page);
      }
      break;
  }
  return out;
}
