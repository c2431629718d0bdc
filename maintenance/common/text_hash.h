#pragma once
// A 64-bit hash of bytes (FNV-1a), for what the maintenance program remembers of texts
// without keeping them: the description a source gave, the cause of a warning. Equal
// texts give equal hashes; two different texts give one hash with odds of about one in
// 2^64, and then only a change goes unnoticed.
#include <cstdint>
#include <string_view>

constexpr std::uint64_t text_hash(std::string_view bytes, std::uint64_t hash = 14695981039346656037ULL) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  return hash;
}

/// The hash as SQLite stores an INTEGER.
constexpr std::int64_t stored_hash(std::uint64_t hash) { return static_cast<std::int64_t>(hash); }
