#pragma once
// The search index of one page of files: a script of its own beside the page,
// "search-<page>.js" (search-area-3-2.js for area-3-2.html), which the search page
// loads when it is opened (search_page.h). It calls
//   addIndex("<page>", "<names>", "<words>");
// <names>: each row's file name as the page shows it, in the page's order, joined by
// line feeds (the search page makes each row's anchor from it, as row_anchor.h does);
// <words>: the page's words (search_words.h), in byte order, joined by "|", each
// followed by a blank and the rows that have it: the row numbers (from 0) rising,
// each after the first as its distance from the one before less one, each number in
// base 32, most significant digit first, the last digit from kLastDigits and the
// others from kMoreDigits.
//
// Each name's words are in it; a description's words while the page has fewer than
// kMaxDescriptionWords different words, so that a page's index takes bounded memory
// whatever its descriptions hold.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "web/code_page.h"

namespace web {

inline constexpr std::string_view kLastDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
inline constexpr std::string_view kMoreDigits = "WXYZabcdefghijklmnopqrstuvwxyz_$";
inline constexpr std::size_t kMaxDescriptionWords = 12000;

/// "search-<page without .html>.js": the name of the index script of `page_name`.
std::string index_script_name(std::string_view page_name);

class PageIndex {
 public:
  explicit PageIndex(CodePage page) : page_(page) {}

  /// The page's next row: its file's name and description, bytes as stored.
  void add(std::string_view name, std::string_view description);
  /// Rows added since the page began.
  std::size_t rows() const { return rows_; }
  /// Appends the script of the page `page_name` to `out`; a new page begins.
  void write(std::string& out, std::string_view page_name);

 private:
  struct Rows {
    std::string digits;
    std::size_t last = 0;
    bool any = false;
  };
  void add_word(std::string_view word, bool from_name);

  CodePage page_;
  std::unordered_map<std::string, Rows> words_;
  std::string names_;  // script text
  std::size_t rows_ = 0;
};

}  // namespace web
