#include "web/search_index.h"

#include <algorithm>
#include <vector>

#include "web/script_text.h"
#include "web/search_words.h"

namespace web {
namespace {

void append_number(std::string& out, std::size_t value) {
  char digits[16];
  std::size_t count = 0;
  digits[count++] = kLastDigits[value % 32];
  for (value /= 32; value > 0; value /= 32) digits[count++] = kMoreDigits[value % 32];
  while (count > 0) out += digits[--count];
}

}  // namespace

std::string index_script_name(std::string_view page_name) {
  std::string_view stem = page_name;
  if (stem.ends_with(".html")) stem.remove_suffix(5);
  return "search-" + std::string(stem) + ".js";
}

void PageIndex::add_word(std::string_view word, bool from_name) {
  auto found = words_.find(std::string(word));
  if (found == words_.end()) {
    if (!from_name && words_.size() >= kMaxDescriptionWords) return;
    found = words_.emplace(std::string(word), Rows{}).first;
  }
  Rows& rows = found->second;
  const std::size_t row = rows_;
  if (rows.any && rows.last == row) return;  // once per row
  append_number(rows.digits, rows.any ? row - rows.last - 1 : row);
  rows.last = row;
  rows.any = true;
}

void PageIndex::add(std::string_view name, std::string_view description) {
  if (rows_ > 0) names_ += "\\n";
  append_script_text(names_, name, page_);
  for_each_word(name, page_, [this](std::string_view word) { add_word(word, true); });
  for_each_word(description, page_, [this](std::string_view word) { add_word(word, false); });
  ++rows_;
}

void PageIndex::write(std::string& out, std::string_view page_name) {
  std::vector<const std::pair<const std::string, Rows>*> sorted;
  sorted.reserve(words_.size());
  for (const auto& entry : words_) sorted.push_back(&entry);
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  out += "addIndex(\"";
  append_script_utf8(out, page_name);
  out += "\",\"";
  out += names_;
  out += "\",\"";
  bool first = true;
  for (const auto* entry : sorted) {
    if (!first) out += '|';
    first = false;
    out += entry->first;  // word characters only: nothing to escape
    out += ' ';
    out += entry->second.digits;
  }
  out += "\");\n";
  words_.clear();
  names_.clear();
  rows_ = 0;
}

}  // namespace web
