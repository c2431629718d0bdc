#pragma once
// A total of file sizes that is exact for any base. Sizes are 64-bit; their sum is
// kept unsigned in 128 bits, which no base can fill (it would take 2^65 files of the
// largest size). A size below 0 in the base is not a size: it counts, and shows, as 0.
#include <cstdint>
#include <string>

/// A stored size as the lists show and count it.
constexpr std::int64_t size_or_zero(std::int64_t stored) { return stored < 0 ? 0 : stored; }

class ByteTotal {
 public:
  __extension__ typedef unsigned __int128 Sum;

  constexpr ByteTotal() = default;
  constexpr explicit ByteTotal(std::uint64_t bytes) : sum_(bytes) {}

  /// Adds one file's stored size, as size_or_zero counts it.
  constexpr void add(std::int64_t size) { sum_ += static_cast<std::uint64_t>(size_or_zero(size)); }

  /// Adds another total.
  constexpr ByteTotal& operator+=(const ByteTotal& other) {
    sum_ += other.sum_;
    return *this;
  }

  friend constexpr bool operator==(const ByteTotal&, const ByteTotal&) = default;

  /// The total itself, for arithmetic on it.
  constexpr Sum sum() const { return sum_; }

  /// The total in decimal digits, in full: "0" up to 39 digits.
  std::string decimal() const { return decimal(sum_); }

  /// Any such sum in decimal digits.
  static std::string decimal(Sum value) {
    char digits[40];
    char* start = digits + sizeof digits;
    Sum rest = value;
    do {
      *--start = static_cast<char>('0' + static_cast<int>(rest % 10));
      rest /= 10;
    } while (rest != 0);
    return {start, digits + sizeof digits};
  }

 private:
  Sum sum_ = 0;
};
