// Conversion and escaping in one pass. For the single-byte pages every byte has its
// output worked out once, in a table of 256 short pieces; UTF-8 is checked sequence
// by sequence and copied as it is when it is well formed.
#include "web/html_text.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace web {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

/// What one byte (or one code point) becomes: at most six bytes ("&quot;").
struct Piece {
  std::uint8_t size = 0;
  char bytes[7] = {};
};

using PieceTable = std::array<Piece, 256>;

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

/// The piece of one code point: escaped, a control replaced, else its UTF-8 form.
Piece piece_of(char32_t c) {
  Piece piece;
  auto text = [&piece](const char* s) {
    piece.size = static_cast<std::uint8_t>(std::strlen(s));
    std::memcpy(piece.bytes, s, piece.size);
  };
  switch (c) {
    case '&': text("&amp;"); return piece;
    case '<': text("&lt;"); return piece;
    case '>': text("&gt;"); return piece;
    case '"': text("&quot;"); return piece;
    case '\'': text("&#39;"); return piece;
    case '\t': text("\t"); return piece;
    case '\n': text("\n"); return piece;
    case '\r': return piece;
    default: break;
  }
  if (is_control(c)) c = kReplacement;
  auto byte = [](char32_t v) { return static_cast<char>(static_cast<unsigned char>(v)); };
  if (c < 0x80) {
    piece.bytes[piece.size++] = byte(c);
  } else if (c < 0x800) {
    piece.bytes[piece.size++] = byte(0xC0 | (c >> 6));
    piece.bytes[piece.size++] = byte(0x80 | (c & 0x3F));
  } else {  // every page's table stays within the Basic Multilingual Plane
    piece.bytes[piece.size++] = byte(0xE0 | (c >> 12));
    piece.bytes[piece.size++] = byte(0x80 | ((c >> 6) & 0x3F));
    piece.bytes[piece.size++] = byte(0x80 | (c & 0x3F));
  }
  return piece;
}

PieceTable make_table(CodePage page) {
  PieceTable table;
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    // In UTF-8 the ASCII half stands for itself; the upper half is decoded apart.
    const char32_t c = page == CodePage::utf8 ? (b < 0x80 ? b : kReplacement) : code_point(page, byte);
    table[b] = piece_of(c);
  }
  return table;
}

const PieceTable& table_for(CodePage page) {
  static const std::array<PieceTable, 5> tables = {
      make_table(CodePage::cp437), make_table(CodePage::cp850), make_table(CodePage::cp866),
      make_table(CodePage::cp1252), make_table(CodePage::utf8),
  };
  return tables[static_cast<std::size_t>(page)];
}

// Moves six bytes whatever the piece's size: one fixed-size move. Each input byte has
// six bytes of room, so the move stays within the room of the bytes read so far.
char* put_piece(char* out, const Piece& piece) {
  std::memcpy(out, piece.bytes, 6);
  return out + piece.size;
}

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

/// The length of the well-formed UTF-8 sequence at `p` (of `left` bytes, left >= 1)
/// whose first byte is 0x80 or more; 0 when it is malformed.
std::size_t sequence_length(const unsigned char* p, std::size_t left) {
  const unsigned char lead = p[0];
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (left < length || p[1] < low || p[1] > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!is_continuation(p[i])) return 0;
  }
  // U+0080 to U+009F are controls.
  if (lead == 0xC2 && p[1] <= 0x9F) return 0;
  return length;
}

}  // namespace

char* put_html_text(char* out, std::string_view bytes, CodePage page) {
  const PieceTable& table = table_for(page);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    if (page != CodePage::utf8 || *p < 0x80) {
      out = put_piece(out, table[*p++]);
      continue;
    }
    const std::size_t length = sequence_length(p, static_cast<std::size_t>(end - p));
    if (length == 0) {
      out = put_piece(out, table[*p++]);  // the replacement character
      continue;
    }
    std::memcpy(out, p, length);
    out += length;
    p += length;
  }
  return out;
}

void append_html_text(std::string& out, std::string_view bytes, CodePage page) {
  const std::size_t old_size = out.size();
  out.resize(old_size + html_text_capacity(bytes.size()));
  char* const end = put_html_text(out.data() + old_size, bytes, page);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

std::string html_text(std::string_view bytes, CodePage page) {
  std::string out;
  append_html_text(out, bytes, page);
  return out;
}

}  // namespace web
