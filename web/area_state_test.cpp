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
  EXPECT_TRUE(states.insert(pieces.hex()).second);
  AreaState other_pieces;
  other_pieces.add("the same b");
  other_pieces.add("ytes");
  EXPECT_TRUE(states.insert(other_pieces.hex()).second);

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

// A stream is one stream however it comes: cut anywhere, into pieces of any size
// (within one stripe, across stripes, at their ends), it gives one state; and every
// byte and every length of it gives another.
TEST(AreaState, AStreamIsTheSameHoweverItIsCut) {
  std::string stream;
  for (int i = 0; i < 300; ++i) stream += static_cast<char>(i * 37 + 11);
  AreaState whole;
  whole.add_stream(stream);
  const std::string expected = whole.hex();
  for (const std::size_t piece : {1u, 3u, 8u, 31u, 32u, 33u, 64u, 100u, 299u}) {
    AreaState cut;
    for (std::size_t at = 0; at < stream.size(); at += piece) cut.add_stream(std::string_view(stream).substr(at, piece));
    EXPECT_EQ(cut.hex(), expected) << piece;
  }
  std::set<std::string> states;
  for (std::size_t length = 0; length <= stream.size(); ++length) {
    AreaState prefix;
    prefix.add_stream(std::string_view(stream).substr(0, length));
    EXPECT_TRUE(states.insert(prefix.hex()).second) << length;
  }
  for (std::size_t at = 0; at < stream.size(); at += 7) {
    std::string changed = stream;
    changed[at] = static_cast<char>(changed[at] ^ 0x10);
    AreaState one_bit;
    one_bit.add_stream(changed);
    EXPECT_TRUE(states.insert(one_bit.hex()).second) << at;
  }
}

// A state is the same on every machine: the pages keep it for the next run, which
// may run elsewhere (the words are read least significant byte first).
TEST(AreaState, TheSameOnEveryMachine) {
  AreaState state;
  state.add("sixteen bytes ..and nine");
  state.add_number(0x0102030405060708ull);
  EXPECT_EQ(state.hex(), "bc10834c6beddbe4eb1d9a0a2c10462a");
  EXPECT_EQ(state_of(""), "60df940cedbecdfa55b9faafee90488d");
}

}  // namespace
}  // namespace web
