// The digest: two 64-bit lanes over the bytes, sixteen at a time (eight a lane, each
// crossed with the other lane), each multiplied and rotated with constants of its own,
// mixed with the length at the end; the words are read least significant byte first,
// so that a state is the same on every machine. It is no cryptographic hash; it tells
// one area's state from another's.
#include "web/area_state.h"

#include <cstring>

#include "web/byte_order.h"

namespace web {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::string_view kStart = "<!-- state ";
constexpr std::string_view kEnd = " -->\n</body>\n</html>\n";

std::uint64_t rotate(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t finish(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

void append_hex(std::string& out, std::uint64_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

void AreaState::add(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  length_ += left;
  // The lanes in locals, so that they stay in registers over the loop.
  std::uint64_t first = first_;
  std::uint64_t second = second_;
  const auto mix = [&first, &second](std::uint64_t word, std::uint64_t other) {
    first = rotate(first ^ (word * kPrime2), 31) * kPrime1;
    second = rotate(second + other * kPrime1, 27) * kPrime2;
  };
  // Sixteen bytes a step: eight into each lane, the lanes crossed over between steps.
  while (left >= 16) {
    mix(little_endian_at<std::uint64_t>(p) ^ second, little_endian_at<std::uint64_t>(p + 8) ^ first);
    p += 16;
    left -= 16;
  }
  if (left > 0) {
    char last[16] = {};
    std::memcpy(last, p, left);
    const std::uint64_t word = little_endian_at<std::uint64_t>(last + 8) ^ (static_cast<std::uint64_t>(left) << 56);
    mix(little_endian_at<std::uint64_t>(last) ^ second, word ^ first);
  }
  first_ = first;
  second_ = second;
}

void AreaState::add_number(std::uint64_t value) {
  std::string bytes;
  append_little_endian(bytes, value);
  add(bytes);
}

std::string AreaState::hex() const {
  std::string out;
  append_hex(out, finish(first_ ^ length_));
  append_hex(out, finish(second_ + length_ * kPrime1));
  return out;
}

std::string state_comment(const std::string& hex) { return std::string(kStart) + hex + " -->\n"; }

std::optional<std::string> state_in_tail(std::string_view tail) {
  if (tail.size() != kStateTailSize || !tail.starts_with(kStart) || !tail.ends_with(kEnd)) return std::nullopt;
  const std::string_view hex = tail.substr(kStart.size(), 32);
  for (const char c : hex) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return std::string(hex);
}

}  // namespace web
