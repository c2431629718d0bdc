#include "web/row_anchor.h"

#include "web/board_text.h"

namespace web {

std::string RowAnchors::next(std::string_view name, CodePage page) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string anchor = "f-";
  for (const char c : board_text(name, page)) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
        byte == '-' || byte == '.') {
      anchor += c;
    } else {
      anchor += '_';
      anchor += kHex[byte >> 4];
      anchor += kHex[byte & 0x0F];
    }
  }
  const int times = ++given_[anchor];
  if (times > 1) anchor += '~' + std::to_string(times);
  return anchor;
}

}  // namespace web
