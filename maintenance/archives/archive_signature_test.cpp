// What a file's first bytes and its name say it is.
#include "maintenance/archives/archive_signature.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using S = ArchiveSignature;

// A bare literal converts to a string_view that stops at its first NUL, so rows whose zero bytes
// matter pass an explicit length. The LZH rows do without: "\x24\x5A-lh5-\x10\x02\0\0" shrinks to
// 9 bytes, still above the 7 that is_lzh needs.
std::string bytes(std::string_view text) { return std::string(text); }

/// A tar header: the "ustar" mark at byte 257.
std::string tar_head() {
  // The mark is matched only if the head reaches byte 262 (257 + 5); a full 512-byte block, as
  // long as kSignatureBytes, does.
  std::string head(512, '\0');
  // Each replace swaps in as many characters as it removes, so the length stays 512 and the mark
  // lands at its exact offset.
  head.replace(0, 11, "FILE_ID.DIZ");
  head.replace(257, 5, "ustar");
  return head;
}

// Pairs of rows with the same bytes or the same name pin the order of the checks: "MZ" under
// SETUP.ZIP stays a program, while plain text under A.ZIP is only named_like_archive.
TEST(ArchiveSignature, BytesFirstThenTheName) {
  struct Case {
    const char* what;
    // A std::string keeps embedded zeros, which a plain C string would lose when converted for the
    // call.
    std::string head;
    const char* name;
    ArchiveSignature expected;
  };
  // Exactly the 29 bytes is_arc requires: 2 + 11 for the name + 16 NULs. Its scan stops at index
  // 13, inside the allowed 3 to 14. The literal is split because \x08 would otherwise absorb the F
  // of FILE as another hex digit.
  const std::string arc_head = bytes(std::string_view("\x1A\x08" "FILE_ID.DIZ\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 29));
  // The refusals matter as much as the matches: the ARJ size 0xFFFF is 65,535, over the limit of
  // 2,600, and ".zip" has nothing before its dot, so it has no extension.
  const Case cases[] = {
      {"zip", bytes(std::string_view("PK\x03\x04\x14\0", 6)), "A.ZIP", S::archive},
      {"zip under another name", bytes(std::string_view("PK\x03\x04\x14\0", 6)), "A.DAT", S::archive},
      {"empty zip", bytes(std::string_view("PK\x05\x06\0\0", 6)), "A.ZIP", S::archive},
      {"arj", bytes(std::string_view("\x60\xEA\x29\x00\x1E\x0B", 6)), "A.ARJ", S::archive},
      {"arj named .zip", bytes(std::string_view("\x60\xEA\x29\x00\x1E\x0B", 6)), "A.ZIP", S::archive},
      {"arj mark with an impossible header size", bytes(std::string_view("\x60\xEA\xFF\xFF", 4)), "A.BIN", S::none},
      {"arc, crunched member", arc_head, "A.ARC", S::archive},
      {"arc mark without a member name", bytes(std::string_view("\x1A\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
                                                                "\0\0\0\0\0\0", 29)), "A.TXT", S::none},
      {"lzh", bytes("\x24\x5A-lh5-\x10\x02\0\0"), "A.LZH", S::archive},
      {"lzh under a .exe name", bytes("\x24\x5A-lz5-\x10\x02\0\0"), "A.EXE", S::archive},
      {"zoo", bytes(std::string_view("ZOO 2.10 Archive.\x1A\0\0\xDC\xA7\xC4\xFD", 24)), "A.ZOO", S::archive},
      {"rar 1.5 to 4", bytes(std::string_view("Rar!\x1A\x07\x00", 7)), "A.RAR", S::archive},
      {"rar 5", bytes(std::string_view("Rar!\x1A\x07\x01\x00", 8)), "A.RAR", S::archive},
      {"rar 1.4", bytes("RE~^"), "A.RAR", S::archive},
      {"7z", bytes(std::string_view("7z\xBC\xAF\x27\x1C\0\x04", 8)), "A.7Z", S::archive},
      {"cabinet", bytes(std::string_view("MSCF\0\0\0\0", 8)), "A.CAB", S::archive},
      {"ace", bytes(std::string_view("\0\0\0\0\0\0\0**ACE**", 14)), "A.ACE", S::archive},
      {"tar", tar_head(), "A.TAR", S::archive},
      {"gzip named .tar.gz", bytes("\x1F\x8B\x08"), "a.tar.gz", S::archive},
      {"gzip named .tgz", bytes("\x1F\x8B\x08"), "A.TGZ", S::archive},
      {"gzip of one file", bytes("\x1F\x8B\x08"), "README.GZ", S::may_hold_archive},
      {"xz of one file", bytes(std::string_view("\xFD" "7zXZ\0", 6)), "a.xz", S::may_hold_archive},
      {"an iso image by its name", bytes(std::string_view("\0\0\0\0", 4)), "CD.ISO", S::may_hold_archive},
      {"dos program", bytes("MZ\x90\0\x03"), "SETUP.EXE", S::program},
      {"dos program named .zip", bytes("MZ\x90\0\x03"), "SETUP.ZIP", S::program},
      {"linux program", bytes("\x7F" "ELF\x02\x01"), "sfx", S::program},
      {"text named .zip", bytes("This is text, not an archive\r\n"), "A.ZIP", S::named_like_archive},
      {"text named .arj in lower case", bytes("text"), "a.arj", S::named_like_archive},
      {"text named .tar.gz", bytes("text"), "a.tar.gz", S::named_like_archive},
      {"empty file named .zip", "", "A.ZIP", S::named_like_archive},
      {"text", bytes("Just text\r\n"), "README.TXT", S::none},
      {"text named .gz", bytes("text"), "a.gz", S::none},
      {"a name that only ends like an archive's", bytes("text"), "A.ZIP.TXT", S::none},
      {"a name that is only an extension", bytes("text"), ".zip", S::none},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ does not stop the test, so one run reports every mismatching row, each identified
    // by its label.
    EXPECT_EQ(archive_signature(c.head, c.name), c.expected) << c.what;
  }
}

}  // namespace
