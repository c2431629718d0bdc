/*
 * Splits a WEBLINK template into pieces in one pass: plain bytes gather in a literal, which is
 * flushed before each placeholder and at the end.
 */
#include "config/web_link.h"

std::optional<std::vector<WebLinkPiece>> parse_web_link(std::string_view text) {
  using Kind = WebLinkPiece::Kind;
  std::vector<WebLinkPiece> pieces;
  std::string literal;  // the template's own bytes since the last placeholder
  bool has_file_name = false;
  const auto end_literal = [&] {
    if (literal.empty()) return;
    pieces.push_back({Kind::text, std::move(literal)});
    // A moved-from string has no certain content, so it is emptied explicitly.
    literal.clear();
  };
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    // A brace at the very end stays plain text; this check also keeps text[pos + 1] within the
    // template.
    if (c != '{' || pos + 1 == text.size()) {
      literal += c;
      continue;
    }
    Kind kind = Kind::text;
    switch (text[pos + 1]) {
      case '{': literal += '{'; ++pos; continue;
      case 'A': case 'a': kind = Kind::area_number; break;
      case 'B': case 'b': kind = Kind::area_name; break;
      case 'P': case 'p': kind = Kind::directory; break;
      case 'F': case 'f': kind = Kind::file_name; break;
      default: literal += c; continue;
    }
    end_literal();
    pieces.push_back({kind, {}});
    has_file_name = has_file_name || kind == Kind::file_name;
    ++pos;  // the letter
    if (pos + 1 < text.size() && text[pos + 1] == '}') ++pos;
  }
  end_literal();
  if (!has_file_name) return std::nullopt;
  return pieces;
}
