// Which FILE_ID.DIZ files are text: every real one, art and colour codes included, and
// not a signature or a program stored under that name.
#include "maintenance/archives/diz_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "maintenance/testing/test_support.h"

namespace {

// Takes a view whose length the caller gives, because a std::string made straight from a literal
// would end at its first NUL and the rows with NULs inside would lose their point.
std::string bytes(std::string_view text) { return std::string(text); }

TEST(DizText, ArtAndColourAreTextSignaturesAndProgramsAreNot) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> why_not;
  };
  // A std::string, so that the rows can append padding to it with +, NULs included.
  const std::string line = "Best BBS door ever.\r\n";
  // The last row has 12 control codes in 16 bytes, and 24 > 16 rejects it; the low glyphs in art
  // are 4 of 29, and 8 > 29 is false.
  const Case cases[] = {
      {"nothing", "", std::nullopt},
      {"CP437 box", "\xC9\xCD\xCD\xCD\xBB\r\n\xBA Hi \xBA\r\n\xC8\xCD\xCD\xCD\xBC\r\n", std::nullopt},
      {"the glyphs of low bytes in art", "\x03 Love it \x03\r\n\x10 Get it now \x11\r\n", std::nullopt},
      {"ANSI colours", "\x1B[1;33mYELLOW\x1B[0m \x1B[36mcyan\x1B[0m\r\n", std::nullopt},
      {"tabs and a CR alone", "Name:\tDoor\rSize:\t12k\r", std::nullopt},
      {"a Ctrl-Z at the end", line + "\x1A", std::nullopt},
      {"a Ctrl-Z and NUL padding to a block", line + "\x1A" + std::string(106, '\0'), std::nullopt},
      {"NUL padding", line + std::string(3, '\0'), std::nullopt},
      {"half control codes", "\x01\x02" "ab", std::nullopt},
      {"a NUL inside", bytes(std::string_view("Door\0 game\r\n", 12)), "it holds NUL bytes"},
      {"a PGP signature", bytes(std::string_view("\x89\x01\x15\x03\x05\x00\x35\x2e\x8c\x41", 10)), "it holds NUL bytes"},
      {"a program", bytes(std::string_view("MZ\x90\0\x03\0\0\0\x04\0\0\0", 12)), "it holds NUL bytes"},
      {"mostly control codes", "\x01\x02\x03\x04\x05\x06\x07\x08\x0B\x0C\x0E\x0F" "ab\r\n", "it is mostly control codes"},
  };
  for (const Case& c : cases) {
    // Compares the reason as well as the verdict, so a row rejected by the wrong check fails too.
    EXPECT_EQ(why_not_text(c.bytes), c.why_not) << c.what;
  }
}

TEST(DizText, EveryRealFileIdDizIsText) {
  // The iterator throws when the directory cannot be opened, so absent samples fail the test
  // instead of passing with nothing checked.
  for (const auto& entry : std::filesystem::directory_iterator(realdata_path("file-id-diz"))) {
    EXPECT_EQ(why_not_text(read_bytes(entry.path().string())), std::nullopt) << entry.path();
  }
}

}  // namespace
