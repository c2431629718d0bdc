/*
 * Compares the code page functions with expected values written out by hand, so the tables under
 * test are never checked against themselves. The two DOS pages kept in full are walked byte by
 * byte, while the other single-byte pages are sampled only where they differ in a telling way.
 * Page names are tried with accepted spellings and near misses. For UTF-8 the length check runs
 * first, and each sequence it accepts is then decoded in the test and put through append_utf8,
 * which must return the same bytes.
 */
#include "codepage/code_page.h"

#include <gtest/gtest.h>

#include <string_view>

namespace codepage {
namespace {

using namespace std::string_view_literals;

// Every byte of a page against the character that a PC shows for it, written out as
// the characters themselves, sixteen bytes a row from 0x00 on.
struct PageCase {
  CodePage page;
  std::u32string_view characters;
};

// The sv suffix is needed because each text starts with U"\0": built from a bare pointer, the view
// would end at that first character and be empty. NUL, tab, line feed and carriage return stay
// controls here, while the other bytes below 0x20 have their picture characters.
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
    // Fatal on purpose: the loop below indexes up to 255, so a row with a character too few must
    // stop the test before it reads past the view.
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
  const Case cases[] = {
      {CodePage::cp850, 0x9B, U'ø'}, {CodePage::cp850, 0xB5, U'Á'}, {CodePage::cp850, 0xD5, U'ı'},
      {CodePage::cp850, 0xCD, U'═'}, {CodePage::cp850, 0x01, U'☺'}, {CodePage::cp850, 0x0A, U'\n'},
      {CodePage::cp1252, 0x80, U'€'}, {CodePage::cp1252, 0x93, U'“'}, {CodePage::cp1252, 0xE9, U'é'},
      {CodePage::cp1252, 0x81, U'\uFFFD'}, {CodePage::cp1252, 0x9D, U'\uFFFD'},
      // Outside the DOS pages a control byte is a control.
      {CodePage::cp1252, 0x01, U'\x01'}, {CodePage::cp1252, 0x7F, U'\x7F'},
  };
  for (const Case& c : cases) {
    // unsigned{c.byte} makes the message print a number; an unsigned char would be streamed as a
    // character.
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
  // The match must be exact: a leading zero, a prefix or a trailing character makes the name
  // unknown.
  for (std::string_view other : {"", "0437", "CP437", "UTF-16", "1251", "utf-8x"}) {
    EXPECT_EQ(code_page_named(other), std::nullopt) << other;
  }
}

TEST(CodePage, Utf8Sequences) {
  struct Case {
    std::string_view bytes;
    std::size_t length;
  };
  const Case cases[] = {
      {"\xC3\xA9", 2},         {"\xC2\x9B", 2},  // a C1 control is well formed
      {"\xE2\x95\x94", 3},     {"\xF0\x9F\x98\x80", 4},
      {"\xC3", 0},             {"\xC3(", 0},      // cut short, no continuation
      {"\xC0\xAF", 0},         {"\xE0\x80\xAF", 0},  // overlong
      {"\xED\xA0\x80", 0},     {"\xF4\x90\x80\x80", 0},  // a surrogate, beyond U+10FFFF
      {"\x9B", 0},             {"\xFF", 0},
  };
  for (const Case& c : cases) {
    // The view's size is passed as the bytes left, so a lone 0xC3 must be refused from the length
    // alone.
    EXPECT_EQ(utf8_sequence_length(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.length)
        << testing::PrintToString(std::string(c.bytes));
    std::string encoded;
    if (c.length != 0 && c.length == c.bytes.size()) {
      // Decoded by hand and encoded again, the sequence comes back.
      const auto* p = reinterpret_cast<const unsigned char*>(c.bytes.data());
      // The mask keeps the payload bits of the first byte: 0x1F for length 2, 0x0F for 3, 0x07 for
      // 4. For C3 A9 that gives 0x03, and 0x03 << 6 | 0x29 is 0xE9.
      char32_t code = p[0] & (0x7F >> c.length);
      for (std::size_t i = 1; i < c.length; ++i) code = (code << 6) | (p[i] & 0x3F);
      append_utf8(encoded, code);
      EXPECT_EQ(encoded, c.bytes);
    }
  }
}

}  // namespace
}  // namespace codepage
