/*
 * add() collects a row's name as script text and its description's words as pairs of word and row,
 * with a hash table that finds a word already met in the piece. write_piece() groups the pairs by
 * word, writes the words sorted and empties the piece, but keeps the page's row count. The last
 * piece has to be written before next_page(), which resets only the row counts.
 */
#include "web/search_index.h"

#include <algorithm>

#include "web/script_text.h"
#include "web/search_words.h"

namespace web {
namespace {

// The digits are made from the last to the first and written in reverse: 1066 leaves 10, then 33
// leaves 1, then 1 is left, so "XXA". The last digit has an alphabet of its own, which marks where
// a number ends, so that none needs a separator.
void append_number(std::string& out, std::size_t value) {
  char digits[16];
  std::size_t count = 0;
  digits[count++] = kLastDigits[value % 32];
  for (value /= 32; value > 0; value /= 32) digits[count++] = kMoreDigits[value % 32];
  while (count > 0) out += digits[--count];
}

std::uint32_t hash_of(std::string_view word) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

}  // namespace

void PageIndex::grow() {
  slots_.assign(std::max<std::size_t>(1024, slots_.size() * 2), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t slot = entries_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
  }
}

void PageIndex::add_word(std::string_view word) {
  // At most half of the slots are ever taken, so the search below meets a free one and ends.
  if ((entries_.size() + 1) * 2 > slots_.size()) grow();
  const std::uint32_t hash = hash_of(word);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  const auto row = static_cast<std::uint32_t>(page_rows_ - first_);
  while (slots_[slot] != 0) {
    Word& entry = entries_[slots_[slot] - 1];
    if (entry.hash == hash && text_of(entry) == word) {
      // Without this, a word that comes twice in one description would give a distance of -1 in
      // write_piece().
      if (entry.last_row == row + 1) return;  // once per row
      entry.last_row = row + 1;
      rows_.emplace_back(slots_[slot] - 1, row);
      return;
    }
    slot = (slot + 1) & mask;
  }
  entries_.push_back({static_cast<std::uint32_t>(words_.size()), static_cast<std::uint32_t>(word.size()), hash, row + 1});
  words_.append(word);
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  rows_.emplace_back(static_cast<std::uint32_t>(entries_.size() - 1), row);
}

void PageIndex::add(std::string_view name, std::string_view description) {
  if (page_rows_ > first_) names_ += "\\x01";  // no name shows U+0001 (board_text.h): a line feed it may
  append_script_text(names_, name, page_);
  for_each_word(description, page_, [this](std::string_view word) { add_word(word); });
  ++page_rows_;
}

bool PageIndex::full() const { return entries_.size() >= piece_words_ || rows_.size() >= piece_rows_; }

void PageIndex::write_piece(std::string& out, std::string_view page_name) {
  if (page_rows_ == first_) return;  // no row since the last piece
  // The rows of each word, rising: a counting sort of the pairs by word keeps their order.
  std::vector<std::uint32_t> starts(entries_.size() + 1, 0);
  // Counted one place up, so that after the sums the rows of word w lie from starts[w] to before
  // starts[w + 1]. The pairs (0,0), (1,0), (0,2) give starts 0, 2, 3 and rows 0, 2, 0.
  for (const auto& [word, row] : rows_) ++starts[word + 1];
  for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
  std::vector<std::uint32_t> rows(rows_.size());
  {
    std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
    for (const auto& [word, row] : rows_) rows[next[word]++] = row;
  }
  std::vector<std::uint32_t> order(entries_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
  std::sort(order.begin(), order.end(),
            [this](std::uint32_t a, std::uint32_t b) { return text_of(entries_[a]) < text_of(entries_[b]); });

  out += "addIndex(\"";
  append_script_utf8(out, page_name);
  out += "\",";
  out += std::to_string(first_);
  out += ",\"";
  out += names_;
  out += "\",\"";
  bool first_word = true;
  for (const std::uint32_t word : order) {
    if (!first_word) out += '|';
    first_word = false;
    out += text_of(entries_[word]);  // word characters only: nothing to escape
    out += ' ';
    for (std::uint32_t i = starts[word]; i < starts[word + 1]; ++i) {
      // Rows 0 and 33 give 0 and 32, written "0X0".
      append_number(out, i == starts[word] ? rows[i] : rows[i] - rows[i - 1] - 1);
    }
  }
  out += "\");\n";
  words_.clear();
  entries_.clear();
  // The slots point into entries_, which is empty now; the table keeps its size for the next
  // piece.
  std::fill(slots_.begin(), slots_.end(), 0);
  rows_.clear();
  names_.clear();
  first_ = page_rows_;
}

void PageIndex::next_page() {
  page_rows_ = 0;
  first_ = 0;
}

}  // namespace web
