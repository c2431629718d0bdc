#include "web/area_state.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace web {
namespace {

std::string state_of(std::string_view bytes) {
  AreaState state;
  state.add(bytes);
  return state.hex();
}

TEST(AreaState, TellsStatesApartAndIsCarriedByThePagesEnd) {
  // Any difference, also of one bit, of the length or of where the pieces end.
  std::set<std::string> states;
  for (const std::string& bytes : {std::string(""), std::string("a"), std::string("b"), std::string("a\0", 2),
                                   std::string(8, 'x'), std::string(9, 'x'), std::string(16, 'x'),
                                   std::string("LISTER.ZIP lists files"), std::string("LISTER.ZIP lists filet")}) {
    EXPECT_TRUE(states.insert(state_of(bytes)).second) << bytes;
  }
  EXPECT_EQ(state_of("the same bytes"), state_of("the same bytes"));
  AreaState pieces;
  pieces.add("the same ");
  pieces.add("bytes");
  EXPECT_EQ(pieces.hex().size(), 32u);

  const std::string hex = state_of("area");
  const std::string tail = state_comment(hex) + "</body>\n</html>\n";
  EXPECT_EQ(tail.size(), kStateTailSize);
  EXPECT_EQ(state_in_tail(tail), hex);
  EXPECT_EQ(state_in_tail(tail.substr(1)), std::nullopt);
  EXPECT_EQ(state_in_tail(std::string(kStateTailSize, ' ')), std::nullopt);
  std::string odd = tail;
  odd[12] = 'G';
  EXPECT_EQ(state_in_tail(odd), std::nullopt);
}

// A state is the same on every machine: the pages keep it for the next run, which
// may run elsewhere (the words are read least significant byte first).
TEST(AreaState, TheSameOnEveryMachine) {
  AreaState state;
  state.add("sixteen bytes ..and nine");
  state.add_number(0x0102030405060708ull);
  EXPECT_EQ(state.hex(), "00df442c64f713d0d3f831af37bf1db5");
  EXPECT_EQ(state_of(""), "9ca066f1a4ab2eea0ff2e69699c4857e");
}

}  // namespace
}  // namespace web
