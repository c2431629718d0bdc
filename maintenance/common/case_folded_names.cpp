#include "maintenance/common/case_folded_names.h"

#include <algorithm>
#include <cstring>

namespace {

char fold_byte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

/// Eight bytes folded at once: each byte from 'a' to 'z' loses its 0x20 bit. Every byte
/// is kept below 0x80 for the comparisons, so that no sum carries into the next byte.
std::uint64_t fold_word(std::uint64_t word) {
  const std::uint64_t low = word & (0x7f * kEveryByte);
  const std::uint64_t from_a = low + (0x80 - 'a') * kEveryByte;     // 0x80 bit set from 'a' on
  const std::uint64_t past_z = low + (0x80 - 'z' - 1) * kEveryByte;  // and from past 'z' on
  const std::uint64_t letters = (from_a ^ past_z) & ~word & (0x80 * kEveryByte);
  return word ^ (letters >> 2);
}

/// The next up to eight bytes of `text` from `at`, as a word (the missing ones zero).
std::uint64_t word_at(std::string_view text, std::size_t at) {
  std::uint64_t word = 0;
  std::memcpy(&word, text.data() + at, std::min<std::size_t>(8, text.size() - at));
  return word;
}

/// A hash of the folded bytes, a word of eight at a time.
std::uint64_t folded_hash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
  std::uint64_t hash = name.size() * kMultiplier;
  for (std::size_t at = 0; at < name.size(); at += 8) {
    hash = (hash ^ fold_word(word_at(name, at))) * kMultiplier;
    hash ^= hash >> 29;
  }
  return hash;
}

std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }

/// `stored` is folded already; `name` is as it was asked for.
bool equal_to_folded(std::string_view name, std::string_view stored) {
  if (name.size() != stored.size()) return false;
  for (std::size_t at = 0; at < name.size(); at += 8) {
    if (fold_word(word_at(name, at)) != word_at(stored, at)) return false;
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
