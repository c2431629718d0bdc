/*
 * Makes row ids from file names and numbers the repeats until clear() starts afresh. Earlier
 * anchors lie end to end in texts_, given_ holds their place, hash and count, and slots_ is the
 * hash table over given_, so the three must change together.
 */
#include "web/row_anchor.h"

#include <algorithm>

#include "web/board_text.h"

namespace web {
namespace {

std::uint64_t hash_of(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return hash;
}

void append_anchor_byte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
      byte == '.') {
    out.push_back(static_cast<char>(byte));
  } else {
    // The underscore is escaped too, as _5F, so different texts cannot give the same anchor. A
    // tilde becomes _7E, which keeps "~" free for marking repeats.
    const char escaped[3] = {'_', kHex[byte >> 4], kHex[byte & 0x0F]};
    out.append(escaped, 3);
  }
}

}  // namespace

std::string RowAnchors::next(std::string_view name, CodePage page) {
  std::string anchor = "f-";
  anchor.reserve(2 + name.size() * 3);
  // Printable ASCII is itself in every code page: the bytes up to the first that is
  // not go as they are.
  std::size_t plain = 0;
  while (plain < name.size() && name[plain] >= 0x20 && name[plain] < 0x7F) {
    append_anchor_byte(anchor, static_cast<unsigned char>(name[plain]));
    ++plain;
  }
  std::string utf8;
  for_each_character(name.substr(plain), page, [&](char32_t c) {
    if (c < 0x80) {
      append_anchor_byte(anchor, static_cast<unsigned char>(c));
      return;
    }
    utf8.clear();
    codepage::append_utf8(utf8, c);
    for (const char byte : utf8) append_anchor_byte(anchor, static_cast<unsigned char>(byte));
  });
  // Growing before the search keeps the table at most half full, so every probe meets a free slot:
  // 256 slots take 128 anchors, then double. Slots hold index + 1, as 0 means free.
  if ((given_.size() + 1) * 2 > slots_.size()) {
    slots_.assign(std::max<std::size_t>(256, slots_.size() * 2), 0);
    for (std::size_t i = 0; i < given_.size(); ++i) {
      std::size_t slot = given_[i].hash & (slots_.size() - 1);
      while (slots_[slot] != 0) slot = (slot + 1) & (slots_.size() - 1);
      slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
  }
  const std::uint64_t hash = hash_of(anchor);
  std::size_t slot = hash & (slots_.size() - 1);
  while (slots_[slot] != 0) {
    Given& seen = given_[slots_[slot] - 1];
    if (seen.hash == hash && std::string_view(texts_).substr(seen.offset, seen.size) == anchor) {
      // The count starts at 1, so a second A.ZIP becomes f-A.ZIP~2.
      anchor += '~' + std::to_string(++seen.times);
      return anchor;
    }
    slot = (slot + 1) & (slots_.size() - 1);
  }
  given_.push_back({static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(anchor.size()), hash, 1});
  texts_ += anchor;
  slots_[slot] = static_cast<std::uint32_t>(given_.size());
  return anchor;
}

void RowAnchors::clear() {
  texts_.clear();
  given_.clear();
  // The slots are zeroed but keep their number for the next page.
  std::fill(slots_.begin(), slots_.end(), 0);
}

}  // namespace web
