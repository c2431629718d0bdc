// The hash of texts that the maintenance program keeps in place of the texts.
#include "maintenance/common/text_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(TextHash, EqualTextsAlikeAndNearTextsApart) {
  // The same bytes give the same hash in every build: hashes are stored in bases.
  static_assert(text_hash("FILES.BBS") == text_hash("FILES.BBS"));
  EXPECT_EQ(text_hash(""), 0u);
  // Texts that differ in one byte, in length only (a NUL more), in the case of a
  // letter, or in the place of their words: all of them apart.
  const std::string near[] = {"",           std::string(1, '\0'), std::string(2, '\0'), "a",       "A",
                              "ab",         "ba",                  "abcdefgh",           "abcdefgi", "abcdefghi",
                              "Hello world", "world Hello",        "Hello world ",       "hello world"};
  std::set<std::uint64_t> hashes;
  for (const std::string& text : near) hashes.insert(text_hash(text));
  EXPECT_EQ(hashes.size(), std::size(near));
  // A hash continued by another text is not the hash of the two joined.
  EXPECT_NE(text_hash("b", text_hash("a")), text_hash("ab"));
}

}  // namespace
