// The digest: one stream of bytes, thirty-two at a time into four lanes of 64 bits
// (eight bytes a lane, each lane on its own, so that the four go side by side),
// each word multiplied, added, rotated and multiplied again with constants of its own;
// at the end the lanes, the bytes left over and the length are mixed into two words
// of 64 bits, each through a mix of its own. A piece that counts as one (add()) goes
// on the stream after its length. The words are read least significant byte first,
// so that a state is the same on every machine. It is no cryptographic hash; it tells
// one area's state from another's.
#include "web/area_state.h"

#include <cstring>

#include "web/byte_order.h"

namespace web {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;
constexpr std::string_view kStart = "<!-- state ";
constexpr std::string_view kEnd = " -->\n</body>\n</html>\n";

std::uint64_t rotate(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t lane_round(std::uint64_t lane, std::uint64_t word) { return rotate(lane + word * kPrime2, 31) * kPrime1; }

std::uint64_t merge(std::uint64_t h, std::uint64_t lane) { return (h ^ lane_round(0, lane)) * kPrime1 + kPrime4; }

/// Mixes every bit of `h` into every other.
std::uint64_t avalanche(std::uint64_t h, std::uint64_t m1, std::uint64_t m2) {
  h ^= h >> 33;
  h *= m1;
  h ^= h >> 29;
  h *= m2;
  h ^= h >> 32;
  return h;
}

void append_hex(std::string& out, std::uint64_t value) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

}  // namespace

AreaState::AreaState() : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1}, pending_{} {}

void AreaState::stripe(const char* p) {
  lanes_[0] = lane_round(lanes_[0], little_endian_at<std::uint64_t>(p));
  lanes_[1] = lane_round(lanes_[1], little_endian_at<std::uint64_t>(p + 8));
  lanes_[2] = lane_round(lanes_[2], little_endian_at<std::uint64_t>(p + 16));
  lanes_[3] = lane_round(lanes_[3], little_endian_at<std::uint64_t>(p + 24));
}

void AreaState::add_stream(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  length_ += left;
  if (pending_size_ > 0) {
    const std::size_t take = std::min(left, sizeof pending_ - pending_size_);
    std::memcpy(pending_ + pending_size_, p, take);
    pending_size_ += take;
    p += take;
    left -= take;
    if (pending_size_ < sizeof pending_) return;
    stripe(pending_);
    pending_size_ = 0;
  }
  // The lanes in locals over the loop, so that they stay in registers.
  std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
  for (; left >= 32; p += 32, left -= 32) {
    a = lane_round(a, little_endian_at<std::uint64_t>(p));
    b = lane_round(b, little_endian_at<std::uint64_t>(p + 8));
    c = lane_round(c, little_endian_at<std::uint64_t>(p + 16));
    d = lane_round(d, little_endian_at<std::uint64_t>(p + 24));
  }
  lanes_[0] = a;
  lanes_[1] = b;
  lanes_[2] = c;
  lanes_[3] = d;
  if (left > 0) std::memcpy(pending_, p, left);
  pending_size_ = left;
}

void AreaState::add(std::string_view bytes) {
  add_number(bytes.size());
  add_stream(bytes);
}

void AreaState::add_number(std::uint64_t value) {
  char bytes[8];
  put_little_endian(bytes, value);
  add_stream(std::string_view(bytes, sizeof bytes));
}

std::string AreaState::hex() const {
  const std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
  std::uint64_t first = rotate(a, 1) + rotate(b, 7) + rotate(c, 12) + rotate(d, 18);
  std::uint64_t second = rotate(a, 41) ^ rotate(b, 29) ^ rotate(c, 17) ^ rotate(d, 5);
  for (const std::uint64_t lane : {a, b, c, d}) {
    first = merge(first, lane);
    second = merge(second, rotate(lane, 32));
  }
  first += length_;
  second ^= length_ * kPrime5;
  // The bytes after the last whole stripe, eight at a time, then one by one.
  std::size_t at = 0;
  for (; at + 8 <= pending_size_; at += 8) {
    const std::uint64_t word = little_endian_at<std::uint64_t>(pending_ + at);
    first = rotate(first ^ lane_round(0, word), 27) * kPrime1 + kPrime4;
    second = rotate(second + word * kPrime3, 31) * kPrime2;
  }
  for (; at < pending_size_; ++at) {
    const std::uint64_t byte = static_cast<unsigned char>(pending_[at]);
    first = rotate(first ^ (byte * kPrime5), 11) * kPrime1;
    second = rotate(second ^ (byte * kPrime1), 13) * kPrime3;
  }
  std::string out;
  append_hex(out, avalanche(first, kPrime2, kPrime3));
  append_hex(out, avalanche(second, 0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull));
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
