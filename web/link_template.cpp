/*
 * Splits a link template into pieces once, then joins them with each file's values into a URL.
 * parse turns the template's own text into HTML attribute text, so append_url can copy it as it
 * is; the names need no HTML escaping, since percent-encoding leaves none of the characters that
 * HTML escapes. When a value is refused, append_url cuts the output back to the length it had at
 * the start.
 */
#include "web/link_template.h"

#include <charconv>

#include "web/html_text.h"

namespace web {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

/// A name that a URL path takes for a step of its own, not for a file or directory.
bool is_dot_name(std::string_view name) { return name == "." || name == ".."; }

/// The directory's names, each percent-encoded, joined by "/"; false when one of them
/// is "." or "..". Empty names (a "/" at either end, or two together) are left out.
bool append_directory(std::string& out, std::string_view directory) {
  bool first = true;
  while (!directory.empty()) {
    const std::size_t slash = directory.find('/');
    const std::string_view name = directory.substr(0, slash);
    // Without the test for npos, npos + 1 would wrap to 0 and give the same name again without
    // end.
    directory = slash == std::string_view::npos ? std::string_view() : directory.substr(slash + 1);
    if (name.empty()) continue;
    // Names appended before this one stay in out; append_url takes them off.
    if (is_dot_name(name)) return false;
    if (!first) out += '/';
    append_percent_encoded(out, name);
    first = false;
  }
  return true;
}

}  // namespace

void append_percent_encoded(std::string& out, std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char c : value) {
    // As a signed char 0x84 would be negative and index outside kHex; as unsigned it gives %84.
    const auto byte = static_cast<unsigned char>(c);
    if (is_unreserved(byte)) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
}

std::optional<LinkTemplate> LinkTemplate::parse(std::string_view text, CodePage page) {
  std::optional<std::vector<WebLinkPiece>> pieces = parse_web_link(text);
  if (!pieces) return std::nullopt;
  LinkTemplate result;
  result.pieces_ = std::move(*pieces);
  for (WebLinkPiece& piece : result.pieces_) {
    if (piece.kind == WebLinkPiece::Kind::text) piece.text = html_text(piece.text, page);
    result.uses_directory_ = result.uses_directory_ || piece.kind == WebLinkPiece::Kind::directory;
  }
  return result;
}

bool LinkTemplate::append_url(std::string& out, const LinkValues& values) const {
  const std::size_t start = out.size();
  bool drop_slash = false;  // after an empty directory
  using Kind = WebLinkPiece::Kind;
  for (const WebLinkPiece& piece : pieces_) {
    // The flag holds for the next piece only, so it is read and cleared before the switch.
    const bool after_empty_directory = drop_slash;
    drop_slash = false;
    switch (piece.kind) {
      case Kind::text:
        // For /files/{P}/{F} with an empty directory, the text after {P} is copied from position
        // 1, which gives /files/X and not /files//X.
        out.append(piece.text, after_empty_directory && piece.text.front() == '/' ? 1 : 0);
        break;
      case Kind::area_number: {
        // The longest value, -2147483648, takes 11 characters, so to_chars has room and its error
        // code needs no check.
        char digits[16];
        const std::to_chars_result number = std::to_chars(digits, digits + sizeof digits, values.area_number);
        out.append(digits, number.ptr);
        break;
      }
      case Kind::area_name:
        if (is_dot_name(values.area_name)) {
          out.resize(start);
          return false;
        }
        append_percent_encoded(out, values.area_name);
        break;
      case Kind::directory: {
        const std::size_t before = out.size();
        if (!append_directory(out, values.directory)) {
          out.resize(start);
          return false;
        }
        // Compared by length, because a directory of slashes alone is not empty but adds nothing
        // either.
        drop_slash = out.size() == before;
        break;
      }
      case Kind::file_name:
        if (is_dot_name(values.file_name)) {
          out.resize(start);
          return false;
        }
        append_percent_encoded(out, values.file_name);
        break;
    }
  }
  return true;
}

}  // namespace web
