#pragma once
// Bytes that do not compress, the same for every run: for the tests of the deflate
// streams and of the lists' ZIP copies.
#include <cstddef>
#include <cstdint>
#include <string>

namespace test_files {

/// `size` bytes of a xorshift sequence from a fixed seed.
inline std::string noise(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t x = 2463534242u;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return bytes;
}

}  // namespace test_files
