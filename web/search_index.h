#pragma once
// The search index of one page of files: a script of its own beside the page,
// "search-<page>.js" (search-area-3-2.js for area-3-2.html, config/web_page_names.h), which the search page
// loads when it is opened (search_page.h). It is made of pieces, each a call
//   addIndex("<page>", <first>, "<names>", "<words>");
// for the page's rows from row <first> (counted from 0) on:
// <names>: each row's file name as the page shows it, in the page's order, joined by
// U+0001, which no name shows (a line feed one may) (the search page reads the words of the names itself, by the rule of
// search_words.h, and makes each row's anchor from its name, as row_anchor.h does);
// <words>: the words of the rows' descriptions (search_words.h), in byte order, joined
// by "|", each followed by a blank and the rows of the piece that have it: the row
// numbers within the piece (from 0) rising, each after the first as its distance from
// the one before less one, each number in base 32, most significant digit first, the
// last digit from kLastDigits and the others from kMoreDigits.
//
// A piece ends where its rows hold a bounded number of words and of rows for them, so
// that a page's index takes bounded memory whatever its size and its descriptions.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "web/code_page.h"

namespace web {

inline constexpr std::string_view kLastDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
inline constexpr std::string_view kMoreDigits = "WXYZabcdefghijklmnopqrstuvwxyz_$";

class PageIndex {
 public:
  /// Pieces end at `piece_words` different words or `piece_rows` rows of words.
  explicit PageIndex(CodePage page, std::size_t piece_words = 16384, std::size_t piece_rows = 65536)
      : page_(page), piece_words_(piece_words), piece_rows_(piece_rows) {}

  /// The page's next row: its file's name and description, bytes as stored.
  void add(std::string_view name, std::string_view description);
  /// True when the piece holds enough to be written.
  bool full() const;
  /// Appends the piece of the rows added since the last one (if any), as rows of the
  /// page `page_name`, to `out`; the next piece begins.
  void write_piece(std::string& out, std::string_view page_name);
  /// A new page begins, with its row 0.
  void next_page();

 private:
  struct Word {
    std::uint32_t offset;  // in words_
    std::uint32_t size;
    std::uint32_t hash;
    std::uint32_t last_row;  // the last row that has it, plus one; 0: none yet
  };
  void add_word(std::string_view word);
  std::string_view text_of(const Word& word) const { return std::string_view(words_).substr(word.offset, word.size); }
  void grow();

  CodePage page_;
  std::size_t piece_words_;
  std::size_t piece_rows_;
  std::string words_;                 // the piece's words, one after another
  std::vector<Word> entries_;
  std::vector<std::uint32_t> slots_;  // a hash table of entries_: index + 1, 0 free
  std::vector<std::pair<std::uint32_t, std::uint32_t>> rows_;  // (word, row of the piece)
  std::string names_;                 // script text
  std::size_t page_rows_ = 0;         // rows of the page so far
  std::size_t first_ = 0;             // the piece's first row
};

}  // namespace web
