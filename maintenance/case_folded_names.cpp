/*
 * Gives each distinct name, compared ignoring ASCII case, a number that counts from 0 in order of
 * insertion. The folded names lie end to end in one string, each behind its length; records_ holds
 * the offset where each starts, and slots_ is an open-addressing hash table that leads from a name
 * to its number and offset. insert and find both search with slot_of, which ends only at a match
 * or a free slot, so insert grows the table before it searches.
 */
#include "maintenance/case_folded_names.h"

#include <cstring>

namespace {

char fold_byte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// A hash of the folded bytes: they are gathered eight to a word, and each word is
/// mixed in with a multiplication.
std::uint64_t folded_hash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
  // The length is the seed because leading zero bytes leave a word unchanged: "A" and a zero byte
  // followed by "A" both gather to 0x41.
  std::uint64_t hash = name.size() * kMultiplier;
  std::uint64_t word = 0;
  int bytes = 0;
  for (const char c : name) {
    word = (word << 8) | static_cast<unsigned char>(fold_byte(c));
    if (++bytes == 8) {
      hash = (hash ^ word) * kMultiplier;
      hash ^= hash >> 29;
      word = 0;
      bytes = 0;
    }
  }
  hash = (hash ^ word) * kMultiplier;
  return hash ^ (hash >> 32);
}

// The slot index comes from the low bits, so the high half still tells apart most names that meet
// in one slot, without reading their bytes.
std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

/// `stored` is folded already; `name` is as it was asked for.
bool equal_to_folded(std::string_view name, std::string_view stored) {
  if (name.size() != stored.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (fold_byte(name[i]) != stored[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view CaseFoldedNames::record_at(std::size_t record) const {
  std::size_t length = 0;
  std::memcpy(&length, folded_.data() + record, sizeof length);
  return std::string_view(folded_).substr(record + sizeof length, length);
}

void CaseFoldedNames::reserve(std::size_t names) {
  records_.reserve(names);
  // A power of two, so that a mask can replace the remainder: 100 names get 256 slots.
  std::size_t slots = 16;
  while (slots < 2 * names) slots *= 2;
  if (slots > slots_.size()) grow(slots);
}

std::size_t CaseFoldedNames::slot_of(std::string_view name, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t tag = tag_of(hash);
  for (std::size_t slot = static_cast<std::size_t>(hash) & mask;; slot = (slot + 1) & mask) {
    const Slot& at = slots_[slot];
    if (at.taken == 0) return slot;
    if (at.tag == tag && equal_to_folded(name, record_at(at.record))) return slot;
  }
}

void CaseFoldedNames::grow(std::size_t slots) {
  slots_.assign(slots, Slot{});
  const std::size_t mask = slots - 1;
  for (std::size_t number = 0; number < records_.size(); ++number) {
    // A folded name hashes as the name did.
    const std::uint64_t hash = folded_hash(folded(number));
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    while (slots_[slot].taken != 0) slot = (slot + 1) & mask;
    slots_[slot] = Slot{static_cast<std::uint32_t>(number + 1), tag_of(hash), records_[number]};
  }
}

std::pair<std::size_t, bool> CaseFoldedNames::insert(std::string_view name) {
  // At most half the slots are ever taken: the ninth name finds 2 * 9 > 16 and doubles the table
  // to 32. This comes before slot_of, since growing moves every entry.
  if (2 * (records_.size() + 1) > slots_.size()) grow(slots_.empty() ? 16 : 2 * slots_.size());
  const std::uint64_t hash = folded_hash(name);
  const std::size_t slot = slot_of(name, hash);
  if (slots_[slot].taken != 0) return {slots_[slot].taken - 1, false};

  const std::size_t record = folded_.size();
  const std::size_t length = name.size();
  folded_.resize(record + sizeof length + length);
  std::memcpy(folded_.data() + record, &length, sizeof length);
  char* bytes = folded_.data() + record + sizeof length;
  for (std::size_t i = 0; i < length; ++i) bytes[i] = fold_byte(name[i]);
  records_.push_back(record);
  // taken holds the number plus one, because 0 marks a free slot.
  slots_[slot] = Slot{static_cast<std::uint32_t>(records_.size()), tag_of(hash), record};
  return {records_.size() - 1, true};
}

std::size_t CaseFoldedNames::find(std::string_view name) const {
  if (records_.empty()) return npos;
  const Slot& at = slots_[slot_of(name, folded_hash(name))];
  return at.taken == 0 ? npos : at.taken - 1;
}

void CaseFoldedNames::prefetch(std::string_view name) const {
  if (slots_.empty()) return;
  __builtin_prefetch(&slots_[static_cast<std::size_t>(folded_hash(name)) & (slots_.size() - 1)]);
}
