#pragma once
// Numbers as bytes in one order on every machine, least significant byte first: the
// records of an area's files (file_record.h) are what its state (area_state.h) is a
// digest of, and that state is kept in the pages, to be compared by the next run,
// perhaps on another machine. On a little-endian processor these are plain copies.
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace web {

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);

template <std::unsigned_integral T>
constexpr T reversed_on_big_endian(T value) {
  if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
    T reversed = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      reversed = static_cast<T>((reversed << 8) | (value & 0xFF));
      value = static_cast<T>(value >> 8);
    }
    return reversed;
  } else {
    return value;
  }
}

/// Writes `value`'s bytes, least significant first, at `out`; the end of them.
template <std::integral T>
char* put_little_endian(char* out, T value) {
  using Unsigned = std::make_unsigned_t<T>;
  const Unsigned bytes = reversed_on_big_endian(static_cast<Unsigned>(value));
  std::memcpy(out, &bytes, sizeof bytes);
  return out + sizeof bytes;
}

/// The number whose bytes, least significant first, begin at `bytes`.
template <std::integral T>
T little_endian_at(const char* bytes) {
  using Unsigned = std::make_unsigned_t<T>;
  Unsigned value;
  std::memcpy(&value, bytes, sizeof value);
  return static_cast<T>(reversed_on_big_endian(value));
}

}  // namespace web
