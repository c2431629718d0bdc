// Re-flow of a file description for the "Description : " line of a list.
//
// Rule:
//  - An empty description is replaced by the NODESC text.
//  - Words are the runs of bytes between blanks (byte 32); a line feed counts as a
//    blank. Every other byte (tab, carriage return, ...) belongs to its word. Runs of
//    blanks and blanks at either end only separate words.
//  - The result is the first word, then for each further word one blank and the word.
//    After each further word (never after the first) the thresholds k = 1..9 are
//    tested in order: if the break counter (starting at 1) equals k and the result is
//    at least 60 * k characters long (breaks inserted so far included), the break text
//    (a line feed and 13 blanks: 14 characters) is appended and the counter becomes
//    k + 1. So one word can cause several breaks in a row, and after the ninth break
//    the text runs on.
//  - A text without any word gives the empty text. The result is never cut.
//
// It runs in two passes, both at the speed of copying: the words joined by single
// blanks first (sixteen bytes at a time where nothing is to be changed, with the SSE2
// instructions that every x86-64 processor has; byte by byte elsewhere), then the
// breaks, found with a search for the blank that ends the word reaching each threshold
// and opened in place from the back. The list writer has the result written straight
// into its output with CR LF for the line feed of a break; the thresholds stay.
#include "lists/reflow_description.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A break is a line end and 13 blanks; the thresholds count it as 14 characters.
constexpr std::size_t kBreakIndent = 13;
constexpr std::size_t kBreakLength = 1 + kBreakIndent;
constexpr int kLastThreshold = 9;
constexpr std::size_t kThresholdStep = 60;

/// Appends `c` as the word joining of the rule does; `previous_blank` says whether the
/// last byte taken was a separator (true at the start, so leading blanks vanish).
void join_byte(char c, char* out, std::size_t& length, bool& previous_blank) {
  const bool blank = c == ' ' || c == '\n';
  out[length] = blank ? ' ' : c;
  length += static_cast<std::size_t>(!(blank && previous_blank));
  previous_blank = blank;
}

#if defined(__SSE2__)
/// Takes the first `count` (1 to 16) of the sixteen bytes at `in` as they are, with
/// their line feeds turned into blanks, when none of them is a blank after a separator
/// (the usual case: words and single blanks); false, taking nothing, otherwise. All
/// sixteen bytes are stored at out + length.
inline bool join_sixteen(const char* in, unsigned count, char* out, std::size_t& length, bool& previous_blank) {
  __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  const __m128i line_feeds = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'));
  bytes = _mm_xor_si128(bytes, _mm_and_si128(line_feeds, _mm_set1_epi8('\n' ^ ' ')));
  // Bit k stands for byte k.
  const unsigned taken = (1u << count) - 1;
  const auto blanks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')))) & taken;
  const unsigned after_blank = (blanks << 1) | (previous_blank ? 1u : 0u);
  if ((blanks & after_blank) != 0) return false;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length), bytes);
  length += count;
  previous_blank = ((blanks >> (count - 1)) & 1u) != 0;
  return true;
}
#endif

/// The words of `text` joined by single blanks into `out` (room for text.size() + 15
/// bytes): line feeds as blanks, runs of blanks as one, no blank at either end.
std::size_t join_words(std::string_view text, char* out) {
  const char* in = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  std::size_t length = 0;
  bool previous_blank = true;
#if defined(__SSE2__)
  // Sixteen bytes at a time, byte by byte where a run of blanks is to be cut. The last
  // bytes go through a copy padded with a letter, so that short texts and the ends of
  // long ones take the same path.
  for (; i + 16 <= size; i += 16) {
    if (!join_sixteen(in + i, 16, out, length, previous_blank)) {
      for (std::size_t j = i; j < i + 16; ++j) join_byte(in[j], out, length, previous_blank);
    }
  }
  if (i < size) {
    char padded[16];
    std::memset(padded, 'x', sizeof padded);
    std::memcpy(padded, in + i, size - i);
    if (join_sixteen(padded, static_cast<unsigned>(size - i), out, length, previous_blank)) i = size;
  }
#endif
  for (; i < size; ++i) join_byte(in[i], out, length, previous_blank);
  if (length > 0 && out[length - 1] == ' ') --length;
  return length;
}

/// The offset of the first blank at or after `from`, or the end. A plain loop: the
/// words it crosses are short, shorter than a call of the library's search costs.
std::size_t blank_from(std::string_view words, std::size_t from) {
  while (from < words.size() && words[from] != ' ') ++from;
  return from;
}

}  // namespace

std::size_t reflow_capacity(std::string_view description, std::string_view no_desc, std::string_view line_end) {
  const std::string_view text = description.empty() ? no_desc : description;
  return text.size() + kLastThreshold * (line_end.size() + kBreakIndent);
}

std::size_t reflow_description_to(std::string_view description, std::string_view no_desc,
                                  std::string_view line_end, char* out) {
  const std::string_view text = description.empty() ? no_desc : description;
  const std::size_t joined = join_words(text, out);

  // Where the breaks go, as offsets into the joined words: after the word (never the
  // first) that brings the result, breaks before it included, to the threshold of the
  // break counter. The same word end can take several breaks in a row.
  const std::string_view words(out, joined);
  const std::size_t first_word_end = blank_from(words, 0);
  if (first_word_end == words.size()) return joined;  // one word or none: no break
  std::array<std::size_t, kLastThreshold> break_at{};
  std::size_t breaks = 0;
  std::size_t search_from = first_word_end + 1;
  for (std::size_t counter = 1; counter <= kLastThreshold; ++counter) {
    const std::size_t threshold = kThresholdStep * counter - kBreakLength * breaks;
    const std::size_t from = std::max(search_from, threshold);
    if (from > words.size()) break;
    const std::size_t word_end = blank_from(words, from);
    break_at[breaks++] = word_end;
    search_from = word_end;
  }

  // Open the gaps from the back, so that every byte moves once.
  const std::size_t break_size = line_end.size() + kBreakIndent;
  std::size_t tail = joined;
  for (std::size_t i = breaks; i-- > 0;) {
    const std::size_t at = break_at[i];
    const std::size_t shift = break_size * (i + 1);
    std::memmove(out + at + shift, out + at, tail - at);
    char* const gap = out + at + shift - break_size;
    for (std::size_t k = 0; k < line_end.size(); ++k) gap[k] = line_end[k];  // a byte or two
    std::memset(gap + line_end.size(), ' ', kBreakIndent);
    tail = at;
  }
  return joined + break_size * breaks;
}

void reflow_description_into(std::string_view description, std::string_view no_desc, std::string& result) {
  result.resize(reflow_capacity(description, no_desc, "\n"));
  result.resize(reflow_description_to(description, no_desc, "\n", result.data()));
}

std::string reflow_description(std::string_view description, std::string_view no_desc) {
  std::string result;
  reflow_description_into(description, no_desc, result);
  return result;
}
