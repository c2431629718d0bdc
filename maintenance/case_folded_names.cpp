#include "maintenance/case_folded_names.h"

#include <cstdint>

namespace {

char fold_byte(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

/// A hash of the folded bytes: they are gathered eight to a word, and each word is
/// mixed in with a multiplication.
std::size_t folded_hash(std::string_view name) {
  constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ull;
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
  hash ^= hash >> 32;
  return static_cast<std::size_t>(hash);
}

/// `stored` is folded already; `name` is as it was asked for.
bool equal_to_folded(std::string_view name, std::string_view stored) {
  if (name.size() != stored.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (fold_byte(name[i]) != stored[i]) return false;
  }
  return true;
}

}  // namespace

void CaseFoldedNames::reserve(std::size_t names) {
  names_.reserve(names);
  std::size_t slots = 16;
  while (slots < 2 * names) slots *= 2;
  if (slots > slots_.size()) grow(slots);
}

std::size_t CaseFoldedNames::slot_of(std::string_view name, std::size_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::size_t taken = slots_[slot];
    if (taken == 0) return slot;
    const Name& stored = names_[taken - 1];
    if (stored.hash == hash && equal_to_folded(name, std::string_view(folded_).substr(stored.offset, stored.length))) {
      return slot;
    }
  }
}

void CaseFoldedNames::grow(std::size_t slots) {
  slots_.assign(slots, 0);
  const std::size_t mask = slots - 1;
  for (std::size_t number = 0; number < names_.size(); ++number) {
    std::size_t slot = names_[number].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = number + 1;
  }
}

std::pair<std::size_t, bool> CaseFoldedNames::insert(std::string_view name) {
  if (2 * (names_.size() + 1) > slots_.size()) grow(slots_.empty() ? 16 : 2 * slots_.size());
  const std::size_t hash = folded_hash(name);
  const std::size_t slot = slot_of(name, hash);
  if (slots_[slot] != 0) return {slots_[slot] - 1, false};
  const std::size_t offset = folded_.size();
  folded_.resize(offset + name.size());
  for (std::size_t i = 0; i < name.size(); ++i) folded_[offset + i] = fold_byte(name[i]);
  names_.push_back(Name{offset, name.size(), hash});
  slots_[slot] = names_.size();
  return {names_.size() - 1, true};
}

std::size_t CaseFoldedNames::find(std::string_view name) const {
  if (slots_.empty()) return npos;
  const std::size_t taken = slots_[slot_of(name, folded_hash(name))];
  return taken == 0 ? npos : taken - 1;
}

std::string_view CaseFoldedNames::folded(std::size_t number) const {
  const Name& name = names_[number];
  return std::string_view(folded_).substr(name.offset, name.length);
}
