#include "config/web_link.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// The pieces as one text: placeholders as <A>, <B>, <P>, <F>, text as [its bytes];
/// "none" for no template.
std::string pieces_of(std::string_view text) {
  const std::optional<std::vector<WebLinkPiece>> pieces = parse_web_link(text);
  if (!pieces) return "none";
  std::string out;
  for (const WebLinkPiece& piece : *pieces) {
    switch (piece.kind) {
      case WebLinkPiece::Kind::text: out += "[" + piece.text + "]"; break;
      case WebLinkPiece::Kind::area_number: out += "<A>"; break;
      case WebLinkPiece::Kind::area_name: out += "<B>"; break;
      case WebLinkPiece::Kind::directory: out += "<P>"; break;
      case WebLinkPiece::Kind::file_name: out += "<F>"; break;
    }
  }
  return out;
}

TEST(WebLink, PlaceholdersAndTheTemplatesOwnText) {
  const struct {
    std::string_view text;
    std::string expected;
  } cases[] = {
      {"https://bbs.example.org/files/{A}/{P}/{F}", "[https://bbs.example.org/files/]<A>[/]<P>[/]<F>"},
      {"{a}{b/{p}-{f", "<A><B>[/]<P>[-]<F>"},         // either case, the closing brace optional
      {"/x{{y}/{Q}/{F}{", "[/x{y}/{Q}/]<F>[{]"},     // "{{" is one brace, other braces stay
      {"{F}}", "<F>[}]"},                             // one closing brace is taken, not two
      {"/{{F}/{F}", "[/{F}/]<F>"},
      {"/{{F}", "none"},                              // "{{F}" is no {F}
      {"https://bbs.example.org/files/{A}/{P}/", "none"},
      {"", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(pieces_of(c.text), c.expected) << c.text;
}

}  // namespace
