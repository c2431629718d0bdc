#pragma once
// The WEBLINK template filled for each file: the address of its download. Its
// placeholders are read by config/web_link.h; here each is filled with its value,
// whole and unpadded. A directory that is empty (a file at the top of the import root)
// gives nothing, and a "/" right after its placeholder is dropped with it.
// Every byte of a value that is not unreserved in a URL (A-Z a-z 0-9 - . _ ~) is
// percent-encoded as stored, so that a server that keeps the files under their stored
// names finds them; in a directory each name is encoded and the "/" between them kept.
// The template's own text is copied as written (converted from the board's code page
// like every text of a page). A value that is "." or ".." (or a directory with such a
// name in it) would lead elsewhere than to the file: such a file gets no link.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/web_link.h"
#include "web/code_page.h"

namespace web {

/// What the template is filled with for one file: bytes as stored.
struct LinkValues {
  std::int32_t area_number = 0;
  std::string_view area_name;
  std::string_view directory;  // '/'-separated, empty at the top
  std::string_view file_name;
};

class LinkTemplate {
 public:
  /// The template of `text` (bytes in `page`); none when it cannot make a file's URL,
  /// that is, when it has no {F}.
  static std::optional<LinkTemplate> parse(std::string_view text, CodePage page);

  /// True when the template holds {P}: the file's directory is asked of the base.
  bool uses_directory() const { return uses_directory_; }

  /// Appends the URL for `values` to `out` as the text of a quoted HTML attribute.
  /// False, with nothing appended, when the file gets no link.
  bool append_url(std::string& out, const LinkValues& values) const;

 private:
  std::vector<WebLinkPiece> pieces_;  // the text of a text piece as HTML attribute text
  bool uses_directory_ = false;
};

/// Appends `value` percent-encoded: every byte but A-Z a-z 0-9 - . _ ~ as %XX.
void append_percent_encoded(std::string& out, std::string_view value);

}  // namespace web
