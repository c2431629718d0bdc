#pragma once
// The words by which the search finds a file: those of its name and its description,
// as the characters that the pages show (board_text.h).
//
// Rule: a word is a run of word characters: the letters and digits of ASCII, and every
// character from U+00C0 on but the multiplication and division signs (U+00D7, U+00F7),
// the punctuation, symbols, arrows, box drawing and blocks of U+2000 to U+2BFF and
// U+3000 to U+303F, the private use area U+E000 to U+F8FF, and U+FFFD. It is folded to
// lower case (ASCII, Latin-1, basic Greek and Cyrillic) and cut to its first
// kMaxWordLength characters; words of one character are not words. The search page's
// script reads what is typed by the same rule (search_page.cpp), so that what is typed
// finds what is indexed.
#include <cstddef>
#include <string>
#include <string_view>

#include "web/code_page.h"

namespace web {

inline constexpr std::size_t kMaxWordLength = 32;

/// True for a character that words are made of.
bool is_word_character(char32_t c);

/// The lower-case form of `c` as the search folds it.
char32_t fold_case(char32_t c);

/// Calls `each(word)` with each word of `bytes`, read in `page`, in order, as UTF-8.
template <typename Each>
void for_each_word(std::string_view bytes, CodePage page, Each&& each);

// --- implementation ---

namespace detail {
/// Splits `bytes` into words, handing each to `each` through `context`.
void split_words(std::string_view bytes, CodePage page, void (*each)(void* context, std::string_view word),
                 void* context);
}  // namespace detail

template <typename Each>
void for_each_word(std::string_view bytes, CodePage page, Each&& each) {
  detail::split_words(
      bytes, page, [](void* context, std::string_view word) { (*static_cast<Each*>(context))(word); },
      static_cast<void*>(&each));
}

}  // namespace web
