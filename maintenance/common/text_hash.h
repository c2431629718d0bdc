#pragma once
// A 64-bit hash of bytes, for what the maintenance program remembers of texts without
// keeping them: the description a source gave, the cause of a warning. Equal texts give
// equal hashes, on every machine (the bytes are read as little-endian words whatever
// the processor); two different texts give one hash with odds of about one in 2^64,
// and then only a change goes unnoticed. Eight bytes at a time, each word multiplied
// in and rotated (as one lane of the well-known fast hashes), the end mixed by the
// 64-bit finaliser of MurmurHash3.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace text_hash_detail {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;

constexpr std::uint64_t rotate_left(std::uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

constexpr std::uint64_t word_at(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < count; ++i) {
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  }
  return word;
}

}  // namespace text_hash_detail

/// The hash of `bytes`; `seed` continues a hash of what came before (an earlier result).
constexpr std::uint64_t text_hash(std::string_view bytes, std::uint64_t seed = 0) {
  using namespace text_hash_detail;
  std::uint64_t hash = seed ^ (static_cast<std::uint64_t>(bytes.size()) * kPrime1);
  std::size_t at = 0;
  for (; at + 8 <= bytes.size(); at += 8) hash = rotate_left(hash ^ (word_at(bytes, at, 8) * kPrime2), 31) * kPrime1;
  if (at < bytes.size()) hash = rotate_left(hash ^ (word_at(bytes, at, bytes.size() - at) * kPrime2), 31) * kPrime1;
  hash ^= hash >> 33;
  hash *= 0xFF51AFD7ED558CCDULL;
  hash ^= hash >> 33;
  hash *= 0xC4CEB9FE1A85EC53ULL;
  hash ^= hash >> 33;
  return hash;
}

/// The hash as SQLite stores an INTEGER.
constexpr std::int64_t stored_hash(std::uint64_t hash) { return static_cast<std::int64_t>(hash); }
