/*
 * Adds sizes to a ByteTotal and compares its decimal text with literals, since the larger totals
 * fit no 64-bit integer.
 */
#include "core/byte_total.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

TEST(ByteTotal, SumsSizesExactlyAndCountsNegativeOnesAsZero) {
  struct Case {
    std::vector<std::int64_t> sizes;
    std::string total;
  };
  const Case cases[] = {
      {{}, "0"},
      {{0, 7}, "7"},
      {{-5}, "0"},
      {{kMin, 12, -1}, "12"},
      {{5'000'000'000'000'000'000, 5'000'000'000'000'000'000}, "10000000000000000000"},  // past int64
      {{kMax, kMax, kMax}, "27670116110564327421"},                                        // past uint64
  };
  for (const Case& c : cases) {
    // A fresh total for each case; with no sizes it must read "0", not an empty text.
    ByteTotal total;
    for (const std::int64_t size : c.sizes) total.add(size);
    EXPECT_EQ(total.decimal(), c.total) << c.total;
  }
}

TEST(ByteTotal, StaysExactFarBeyondSixtyFourBits) {
  ByteTotal total;
  // The sum ends just below 2^83, so carries into the upper 64 bits happen again and again.
  for (int i = 0; i < (1 << 20); ++i) total.add(kMax);
  EXPECT_EQ(total.decimal(), "9671406556917033396600832");  // (2^63 - 1) * 2^20
}

}  // namespace
