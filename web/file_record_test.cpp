/*
 * Writes records with append_file_record and checks them from two sides: read back through
 * FileRecordReader in pieces of several sizes, and byte for byte against a literal. The first test
 * catches a reader that loses its place at a cut; the second catches a change of layout made alike
 * in writer and reader, which the first would miss.
 */
#include "web/file_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace web {
namespace {

// Records read back from pieces of every size are the values they were made of.
TEST(FileRecord, ReadBackFromPiecesOfAnySize) {
  // Longer than the 65536-byte piece, so this record is cut at every piece size but the last.
  const std::string long_description(70'000, 'd');
  std::vector<FileBlockValues> files = {
      {.name = "CUT", .packed_date = 7, .downloads = 3, .size = 12, .uploader = "Sysop", .description = "cut",
       .whole_name = "WHOLE.ZIP", .whole_description = "whole", .whole_downloads = 1LL << 40,
       .uploaded = 1797990000, .directory = "dos/games"},
      {.name = "EMPTY", .packed_date = 0, .downloads = -2, .size = -1, .uploader = "", .description = "",
       .whole_name = "", .whole_description = "", .whole_downloads = std::nullopt, .uploaded = -5,
       .directory = ""},
      {.name = "LONG", .packed_date = 1, .downloads = 0, .size = 0, .uploader = "u", .description = long_description,
       .whole_name = "", .whole_description = "", .whole_downloads = std::nullopt, .uploaded = 0,
       .directory = ""},
  };
  std::string bytes;
  for (std::size_t i = 0; i < files.size(); ++i) append_file_record(bytes, files[i], i == 0);
  // One byte at a time cuts inside each length and number; bytes.size() hands over all records in
  // one call.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{100}, std::size_t{65536}, bytes.size()}) {
    SCOPED_TRACE(piece);
    FileRecordReader reader;
    std::vector<std::string> seen;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      reader.feed(std::string_view(bytes).substr(at, piece), [&](const FileRecord& record) {
        const FileBlockValues& v = record.values;
        // Copied into a string at once, since the texts view the reader's buffer or the piece and
        // need not outlast the callback.
        seen.push_back(std::string(v.name) + "|" + std::string(v.whole_name) + "|" +
                       std::to_string(v.whole_description.size()) + "|" + std::string(v.uploader) + "|" +
                       std::string(v.directory) + "|" + std::to_string(v.packed_date) + "|" + std::to_string(v.size) +
                       "|" + std::to_string(*v.whole_downloads) + "|" + std::to_string(v.uploaded) + "|" +
                       (record.newer ? "new" : "old"));
      });
    }
    EXPECT_TRUE(reader.done());
    // 1099511627776 is 1 << 40. The cut name and count of the first file are not stored; the
    // second has no whole values, so its name appears twice and its downloads give -2.
    EXPECT_EQ(seen, (std::vector<std::string>{"WHOLE.ZIP|WHOLE.ZIP|5|Sysop|dos/games|7|12|1099511627776|1797990000|new",
                                              "EMPTY|EMPTY|0|||0|-1|-2|-5|old",
                                              "LONG|LONG|70000|u||1|0|0|0|old"}));
  }
}

// The record's numbers are least significant byte first on every machine: the area's
// state is a digest of these bytes, and a page carries it from one run to the next.
TEST(FileRecord, TheSameBytesOnEveryMachine) {
  // Neighbouring bytes of the date, size and upload time differ, so a wrong byte order shows; -2
  // has to come out as FE and seven FF.
  const FileBlockValues values{.name = "A.ZIP", .packed_date = 0x01020304, .size = 0x05060708090A0B0C,
                               .uploader = "U", .description = "d", .whole_downloads = -2,
                               .uploaded = 0x1122334455667788, .directory = "p/q"};
  std::string bytes;
  append_file_record(bytes, values, true);
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes of the lengths, at which a plain C string would end.
  EXPECT_EQ(bytes, "\x05\0\0\0A.ZIP"s + "\x01\0\0\0d"s + "\x01\0\0\0U"s + "\x03\0\0\0p/q"s +
                       "\x04\x03\x02\x01"s + "\x0C\x0B\x0A\x09\x08\x07\x06\x05"s +
                       "\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s + "\x88\x77\x66\x55\x44\x33\x22\x11"s + "\x01"s);
}

}  // namespace
}  // namespace web
