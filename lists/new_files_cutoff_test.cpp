/*
 * Checks the cut-off for zero, ordinary, negative and extreme day counts.
 */
#include "lists/new_files_cutoff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(NewFilesCutoff, WrapsModulo2To32) {
  struct Case {
    std::uint32_t start;
    std::int32_t days;
    std::uint32_t cutoff;
  };
  // For -1 day the factor is 2^32 - 1, and its product with 86400 wraps to -86400, so subtracting
  // it adds a day: 1800000000 becomes 1800086400.
  const std::vector<Case> cases = {
      {1'800'000'000u, 0, 1'800'000'000u},
      {1'800'000'000u, 14, 1'800'000'000u - 14u * 86400u},
      {1'800'000'000u, -1, 1'800'086'400u},
      {100u, 1, 100u - 86400u},                                    // wraps below 0
      {0u, 2147483647, 0u - 2147483647u * 86400u},                 // product wraps
      {0u, -2147483647 - 1, 0u},                                   // 2^31 * 86400 = 0 mod 2^32
  };
  for (const auto& c : cases) EXPECT_EQ(c.cutoff, new_files_cutoff(c.start, c.days)) << c.days;
}

}  // namespace
