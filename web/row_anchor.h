#pragma once
// The anchor of a file's row on its page, so that a link can point at the file:
// "f-" and the file's name as the page shows it (board_text.h) in UTF-8, each byte
// that is not a letter or digit of ASCII, "-" or "." written as "_" and two hex
// digits ("MY FILE.ZIP" is "f-MY_20FILE.ZIP"). A name that a page has already given
// an anchor gets "~2", "~3" and so on after it. The search page's script makes the
// same anchors from the names of its index (search_page.cpp).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/code_page.h"

namespace web {

class RowAnchors {
 public:
  /// The anchor of the next row of the page, whose file is named `name` (bytes in
  /// `page`); HTML text as it stands (it needs no escaping).
  std::string next(std::string_view name, CodePage page);
  /// A new page begins.
  void clear();

 private:
  // The anchors given on the page, each once, with how often: in one string, found by
  // a hash table of their places.
  struct Given {
    std::uint32_t offset;
    std::uint32_t size;
    std::uint64_t hash;
    std::uint32_t times;
  };
  std::string texts_;
  std::vector<Given> given_;
  std::vector<std::uint32_t> slots_;  // index + 1 into given_, 0 free
};

}  // namespace web
