// Conversion and escaping in one pass. Runs of bytes that stand for themselves are
// copied whole; for the single-byte pages every other byte has its output worked out
// once, in a table of 256 short pieces; UTF-8 is checked sequence by sequence and
// copied as it is when it is well formed.
#include "web/html_text.h"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace web {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

/// What one byte (or one code point) becomes: at most six bytes ("&quot;").
struct Piece {
  std::uint8_t size = 0;
  char bytes[7] = {};
};

/// A page's pieces, and which bytes stand for themselves (most of any text).
struct PageTables {
  std::array<Piece, 256> pieces;
  std::array<bool, 256> plain{};
};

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

PageTables make_tables(CodePage page) {
  PageTables tables;
  for (unsigned b = 0; b < 256; ++b) {
    const auto byte = static_cast<unsigned char>(b);
    // In UTF-8 the ASCII half stands for itself; the upper half is decoded apart.
    const char32_t c = page == CodePage::utf8 ? (b < 0x80 ? b : kReplacement) : code_point(page, byte);
    tables.pieces[b] = piece_of(c);
    tables.plain[b] = tables.pieces[b].size == 1 && static_cast<unsigned char>(tables.pieces[b].bytes[0]) == b;
  }
  return tables;
}

const PageTables& tables_for(CodePage page) {
  static const std::array<PageTables, 5> tables = {
      make_tables(CodePage::cp437), make_tables(CodePage::cp850), make_tables(CodePage::cp866),
      make_tables(CodePage::cp1252), make_tables(CodePage::utf8),
  };
  return tables[static_cast<std::size_t>(page)];
}

// Moves six bytes whatever the piece's size: one fixed-size move. Each input byte has
// six bytes of room, so the move stays within the room of the bytes read so far.
/// The end of the run of plain bytes from `p`. Sixteen bytes at a time while they are
/// plain in every page (printable ASCII but the five that are escaped, tab and line
/// feed), then byte by byte with the page's own table.
const unsigned char* plain_run_end(const unsigned char* p, const unsigned char* end,
                                   const std::array<bool, 256>& plain) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i line_feed = _mm_set1_epi8('\n');
  const __m128i ampersand = _mm_set1_epi8('&');
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i apostrophe = _mm_set1_epi8('\'');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed compare: bytes of 0x80 and above are negative, so below the blank too.
    __m128i special = _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del));
    special = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, line_feed)), special);
    special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(v, ampersand), _mm_cmpeq_epi8(v, less)));
    special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(v, greater), _mm_cmpeq_epi8(v, quote)));
    special = _mm_or_si128(special, _mm_cmpeq_epi8(v, apostrophe));
    const int mask = _mm_movemask_epi8(special);
    if (mask != 0) {
      p += __builtin_ctz(static_cast<unsigned>(mask));
      break;
    }
    p += 16;
  }
#endif
  while (p < end && plain[*p]) ++p;
  return p;
}

}  // namespace

void append_html_text(std::string& out, std::string_view bytes, CodePage page) {
  const PageTables& tables = tables_for(page);
  const auto* const begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = begin + bytes.size();
  const auto* p = begin;
  while (p < end) {
    const unsigned char* const stop = plain_run_end(p, end, tables.plain);
    out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(stop - p));
    p = stop;
    if (p == end) break;
    if (page == CodePage::utf8 && *p >= 0x80) {
      // Well formed, and not one of the controls U+0080 to U+009F.
      const std::size_t length = codepage::utf8_sequence_length(p, static_cast<std::size_t>(end - p));
      if (length != 0 && !(p[0] == 0xC2 && p[1] <= 0x9F)) {
        out.append(reinterpret_cast<const char*>(p), length);
        p += length;
        continue;
      }
    }
    const Piece& piece = tables.pieces[*p++];  // escaped, converted or replaced
    out.append(piece.bytes, piece.size);
  }
}

std::string html_text(std::string_view bytes, CodePage page) {
  std::string out;
  append_html_text(out, bytes, page);
  return out;
}

}  // namespace web
