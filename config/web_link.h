#pragma once
// The WEBLINK template as written: the address of each file's download, made of the
// area's number and name, the file's directory below the area's import root and its
// name.
//
// Rule: "{" and a letter A, B, P or F (either case) is a placeholder, its closing brace
// taken with it when one follows: A the area's number, B the area's name, P the file's
// directory, F the file's name. "{{" writes one brace; any other "{" stays as written.
// A template without {F} makes no file's address: it is no template.
// (How the placeholders are filled is the web site's: web/link_template.h.)
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One piece of a WEBLINK template: the template's own text, or a placeholder.
struct WebLinkPiece {
  enum class Kind : std::uint8_t { text, area_number, area_name, directory, file_name };
  Kind kind = Kind::text;
  std::string text;  // of a text piece: the template's bytes, "{{" as one brace; never empty
};

/// The pieces of `text`, a text piece never followed by another; none when the
/// template has no {F}.
std::optional<std::vector<WebLinkPiece>> parse_web_link(std::string_view text);
