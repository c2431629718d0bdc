#include "maintenance/case_folded_names.h"

#include "maintenance/byte_text.h"

namespace {
unsigned char folded(char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }
}  // namespace

std::size_t CaseFoldedNames::FoldedHash::operator()(std::string_view name) const {
  std::size_t hash = 14695981039346656037ull;  // FNV-1a over the folded bytes
  for (const char c : name) hash = (hash ^ folded(c)) * 1099511628211ull;
  return hash;
}

bool CaseFoldedNames::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return equal_ignoring_ascii_case(a, b);
}

void CaseFoldedNames::add(std::string_view name) { names_.emplace(name); }

bool CaseFoldedNames::contains(std::string_view name) const { return names_.find(name) != names_.end(); }
