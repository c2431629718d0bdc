/*
 * Checks which character code_point gives for a byte of a page, and which page code_page_named
 * finds for a name. Pages 437 and 866 are compared byte by byte with tables typed out as
 * characters, pages 850 and 1252 only at chosen bytes. The tests share no changing state, so their
 * order does not matter.
 */
#include "web/code_page.h"

#include <gtest/gtest.h>

#include <string_view>

namespace web {
namespace {

using namespace std::string_view_literals;

// Every byte of a page against the character that a PC shows for it, written out as
// the characters themselves, sixteen bytes a row from 0x00 on.
struct PageCase {
  CodePage page;
  std::u32string_view characters;
};

// The sv suffix takes the length from the literal itself. The first character is U+0000, so a view
// made from a bare pointer would stop there and be empty.
const PageCase kPages[] = {
    {CodePage::cp437,
      U"\0☺☻♥♦♣♠•◘\t\n♂♀\r♫☼"
      U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
      U" !\"#$%&'()*+,-./"
      U"0123456789:;<=>?"
      U"@ABCDEFGHIJKLMNO"
      U"PQRSTUVWXYZ[\\]^_"
      U"`abcdefghijklmno"
      U"pqrstuvwxyz{|}~⌂"
      U"ÇüéâäàåçêëèïîìÄÅ"
      U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
      U"áíóúñÑªº¿⌐¬½¼¡«»"
      U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
      U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
      U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
      U"αßΓπΣσµτΦΘΩδ∞φε∩"
      U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0"sv},
    {CodePage::cp866,
      U"\0☺☻♥♦♣♠•◘\t\n♂♀\r♫☼"
      U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
      U" !\"#$%&'()*+,-./"
      U"0123456789:;<=>?"
      U"@ABCDEFGHIJKLMNO"
      U"PQRSTUVWXYZ[\\]^_"
      U"`abcdefghijklmno"
      U"pqrstuvwxyz{|}~⌂"
      U"АБВГДЕЖЗИЙКЛМНОП"
      U"РСТУФХЦЧШЩЪЫЬЭЮЯ"
      U"абвгдежзийклмноп"
      U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
      U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
      U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
      U"рстуфхцчшщъыьэюя"
      U"ЁёЄєЇїЎў°∙·√№¤■\u00A0"sv},
};

TEST(CodePage, EveryByteOfTheDosPagesIsItsCharacter) {
  for (const PageCase& c : kPages) {
    // A character lost or doubled while editing a row would shift all that follow it; this check
    // ends the test before the loop can index past the end.
    ASSERT_EQ(c.characters.size(), 256u);
    for (unsigned byte = 0; byte < 256; ++byte) {
      EXPECT_EQ(static_cast<std::uint32_t>(code_point(c.page, static_cast<unsigned char>(byte))),
                static_cast<std::uint32_t>(c.characters[byte]))
          << "page " << static_cast<int>(c.page) << ", byte 0x" << std::hex << byte;
    }
  }
}

TEST(CodePage, OtherPagesAtTheirDifferences) {
  struct Case {
    CodePage page;
    unsigned char byte;
    char32_t expected;
  };
  // In page 1252 the bytes 0x81 and 0x9D stand for no character and give U+FFFD. In page 850 0x01
  // gives a symbol, but 0x0A stays a line feed.
  const Case cases[] = {
      {CodePage::cp850, 0x9B, U'ø'}, {CodePage::cp850, 0xB5, U'Á'}, {CodePage::cp850, 0xD5, U'ı'},
      {CodePage::cp850, 0xCD, U'═'}, {CodePage::cp850, 0x01, U'☺'}, {CodePage::cp850, 0x0A, U'\n'},
      {CodePage::cp1252, 0x80, U'€'}, {CodePage::cp1252, 0x93, U'“'}, {CodePage::cp1252, 0xE9, U'é'},
      {CodePage::cp1252, 0x81, U'\uFFFD'}, {CodePage::cp1252, 0x9D, U'\uFFFD'},
      // Outside the DOS pages a control byte is a control.
      {CodePage::cp1252, 0x01, U'\x01'}, {CodePage::cp1252, 0x7F, U'\x7F'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(code_point(c.page, c.byte)), static_cast<std::uint32_t>(c.expected))
        << "page " << static_cast<int>(c.page) << ", byte 0x" << std::hex << unsigned{c.byte};
  }
}

TEST(CodePage, Names) {
  EXPECT_EQ(code_page_named("437"), CodePage::cp437);
  EXPECT_EQ(code_page_named("850"), CodePage::cp850);
  EXPECT_EQ(code_page_named("866"), CodePage::cp866);
  EXPECT_EQ(code_page_named("1252"), CodePage::cp1252);
  EXPECT_EQ(code_page_named("UTF-8"), CodePage::utf8);
  EXPECT_EQ(code_page_named("utf8"), CodePage::utf8);
  // The whole name has to match: a leading zero, a CP prefix or a letter too many gives nullopt.
  for (std::string_view other : {"", "0437", "CP437", "UTF-16", "1251", "utf-8x"}) {
    EXPECT_EQ(code_page_named(other), std::nullopt) << other;
  }
}

}  // namespace
}  // namespace web
