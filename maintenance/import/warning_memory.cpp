/*
 * Reduces each warning to a hash of its cause, so that one import's warnings can be matched
 * against the last one's.
 */
#include "maintenance/import/warning_memory.h"

#include "maintenance/common/text_hash.h"

WarningMemory::WarningMemory(std::span<const std::int64_t> told, bool quiet)
    : told_before_(told.begin(), told.end()), quiet_(quiet) {}

bool WarningMemory::tell(std::string_view cause) {
  const std::int64_t key = stored_hash(text_hash(cause_without_line_numbers(cause)));
  // Noted even when not shown; otherwise a lasting warning would be told again at every second
  // import.
  if (told_now_.insert(key).second) causes_.push_back(key);
  return !quiet_ || told_before_.count(key) == 0;
}

std::string cause_without_line_numbers(std::string_view cause) {
  std::string out;
  out.reserve(cause.size());
  std::size_t i = 0;
  while (i < cause.size()) {
    out += cause[i];
    if (cause[i] == ':') {
      std::size_t digits = i + 1;
      while (digits < cause.size() && cause[digits] >= '0' && cause[digits] <= '9') ++digits;
      // In "x:1:2:" the ':' after the 1 also starts the next number, which gives "x:::".
      if (digits > i + 1 && digits < cause.size() && cause[digits] == ':') {
        i = digits;  // the next ':' is copied by the loop
        continue;
      }
    }
    ++i;
  }
  return out;
}

std::int64_t import_run_key(const std::vector<std::string>& directories, bool recursive) {
  std::uint64_t hash = text_hash(recursive ? "recursive" : "flat");
  for (const std::string& directory : directories) {
    // The NUL keeps {"ab"} and {"a", "b"} apart; its length is given because a C string would end
    // before it.
    hash = text_hash(std::string_view("\0", 1), hash);
    hash = text_hash(directory, hash);
  }
  return stored_hash(hash);
}
