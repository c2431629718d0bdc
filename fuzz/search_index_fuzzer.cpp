// Fuzz target: the search index of a page made of any bytes, in every code page. The
// index is a script that the search page loads, so nothing of the base may end its
// strings: outside the escapes they hold no '"', '\', '<' and no control character,
// and they are well-formed UTF-8. Each piece's words are those of the rows'
// descriptions (for_each_word, the rule the search page follows), each once, in byte
// order, of word characters only, two to 32 of them; their rows decode to rising row
// numbers of the piece. The rows' anchors hold only the bytes of an anchor, and a
// file's record reads back as the values it was made of.
//
// Input layout: the first byte picks the code page and the pieces' bounds, then rows
// separated by 0x1E, each a name and a description separated by 0x1F.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "web/file_record.h"
#include "web/row_anchor.h"
#include "web/search_index.h"
#include "web/search_words.h"

namespace {

constexpr std::array<web::CodePage, 5> kPages = {web::CodePage::cp437, web::CodePage::cp850, web::CodePage::cp866,
                                                 web::CodePage::cp1252, web::CodePage::utf8};

struct Row {
  std::string_view name;
  std::string_view description;
};

/// The inside of a JavaScript string literal from `at` (after its '"') to its closing
/// '"', checked, with its escapes read; `at` ends after the closing '"'.
std::string read_string(std::string_view text, std::size_t& at) {
  std::string value;
  while (true) {
    FUZZ_CHECK(at < text.size());
    const auto c = static_cast<unsigned char>(text[at++]);
    if (c == '"') return value;
    FUZZ_CHECK(c != '<' && c >= 0x20 && c != 0x7F);
    if (c != '\\') {
      value += static_cast<char>(c);
      continue;
    }
    FUZZ_CHECK(at < text.size());
    const char e = text[at++];
    if (e == 'n') {
      value += '\n';
    } else if (e == 't' || e == 'r' || e == '"' || e == '\\') {
      value += e == 't' ? '\t' : e == 'r' ? '\r' : e;
    } else {
      // \xHH (the controls and '<') and \uHHHH (the line and paragraph separators).
      const std::size_t digits = e == 'x' ? 2 : 4;
      FUZZ_CHECK((e == 'x' || e == 'u') && at + digits <= text.size());
      const std::string hex(text.substr(at, digits));
      FUZZ_CHECK(hex.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos);
      codepage::append_utf8(value, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
      at += digits;
    }
  }
}

bool well_formed_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = codepage::utf8_sequence_length(reinterpret_cast<const unsigned char*>(text.data()) + at,
                                                              text.size() - at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

/// The words of `text` as the site takes them, each once.
std::set<std::string> words_of(std::string_view text, web::CodePage page) {
  std::set<std::string> words;
  web::for_each_word(text, page, [&words](std::string_view word) { words.emplace(word); });
  return words;
}

void check_piece(std::string_view text, std::size_t& at, const std::vector<Row>& rows, web::CodePage page) {
  const std::string_view start = "addIndex(\"p.html\",";
  FUZZ_CHECK(text.substr(at, start.size()) == start);
  at += start.size();
  std::size_t first = 0;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') first = first * 10 + static_cast<std::size_t>(text[at++] - '0');
  FUZZ_CHECK(text.substr(at, 2) == ",\"");
  at += 2;
  const std::string names = read_string(text, at);
  FUZZ_CHECK(well_formed_utf8(names));
  const std::size_t count = static_cast<std::size_t>(std::count(names.begin(), names.end(), '\x01')) + 1;
  FUZZ_CHECK(first + count <= rows.size());
  FUZZ_CHECK(text.substr(at, 2) == ",\"");
  at += 2;
  const std::string words = read_string(text, at);
  FUZZ_CHECK(text.substr(at, 3) == ");\n");
  at += 3;

  // The piece's words are its rows' description words, each once, in order.
  std::set<std::string> expected;
  for (std::size_t row = first; row < first + count; ++row) {
    const std::set<std::string> own = words_of(rows[row].description, page);
    expected.insert(own.begin(), own.end());
  }
  std::vector<std::string> found;
  std::size_t from = 0;
  while (!words.empty() && from <= words.size()) {
    const std::size_t end = std::min(words.find('|', from), words.size());
    const std::string entry = words.substr(from, end - from);
    const std::size_t blank = entry.find(' ');
    FUZZ_CHECK(blank != std::string::npos && blank + 1 < entry.size());
    const std::string word = entry.substr(0, blank);
    FUZZ_CHECK(words_of(word, web::CodePage::utf8) == std::set<std::string>{word});
    found.push_back(word);
    // Rising rows of the piece, each of which has the word.
    long row = -1;
    std::size_t value = 0;
    for (const char digit : entry.substr(blank + 1)) {
      const std::size_t last = web::kLastDigits.find(digit);
      const std::size_t more = web::kMoreDigits.find(digit);
      FUZZ_CHECK(last != std::string_view::npos || more != std::string_view::npos);
      if (more != std::string_view::npos) {
        value = value * 32 + more;
        continue;
      }
      row += static_cast<long>(value * 32 + last) + 1;
      value = 0;
      FUZZ_CHECK(row >= 0 && static_cast<std::size_t>(row) < count);
      FUZZ_CHECK(words_of(rows[first + static_cast<std::size_t>(row)].description, page).count(word) == 1);
    }
    FUZZ_CHECK(value == 0 && row >= 0);
    from = end + 1;
  }
  FUZZ_CHECK(std::is_sorted(found.begin(), found.end()));
  FUZZ_CHECK(std::adjacent_find(found.begin(), found.end()) == found.end());
  FUZZ_CHECK(std::set<std::string>(found.begin(), found.end()) == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const web::CodePage page = kPages[data[0] % kPages.size()];
  const std::size_t piece_words = 1 + data[0] / 5 % 8;
  const std::size_t piece_rows = 1 + data[0] / 40 % 16;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<Row> rows;
  for (std::size_t from = 0; from <= input.size();) {
    const std::size_t end = std::min(input.find('\x1E', from), input.size());
    const std::string_view row = input.substr(from, end - from);
    const std::size_t split = std::min(row.find('\x1F'), row.size());
    rows.push_back({row.substr(0, split), split < row.size() ? row.substr(split + 1) : std::string_view()});
    from = end + 1;
  }

  web::PageIndex index(page, piece_words, piece_rows);
  std::string script;
  web::RowAnchors anchors;
  for (const Row& row : rows) {
    index.add(row.name, row.description);
    if (index.full()) index.write_piece(script, "p.html");
    for (const char c : anchors.next(row.name, page)) {
      FUZZ_CHECK((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '~');
    }
    // A record of the row's values reads back as they were, in pieces of any size.
    FileBlockValues values{.name = row.name, .packed_date = static_cast<std::uint32_t>(size), .downloads = 1,
                           .size = static_cast<std::int64_t>(row.description.size()), .uploader = row.description,
                           .description = row.description, .whole_name = {}, .whole_description = {},
                           .whole_downloads = {}, .uploaded = -static_cast<std::int64_t>(size), .directory = row.name};
    std::string record;
    web::append_file_record(record, values, row.name.size() % 2 == 1);
    web::FileRecordReader reader;
    int records = 0;
    for (std::size_t at = 0; at < record.size(); at += 1 + size % 7) {
      reader.feed(std::string_view(record).substr(at, 1 + size % 7), [&](const web::FileRecord& back) {
        ++records;
        FUZZ_CHECK(back.values.name == row.name && back.values.description == row.description);
        FUZZ_CHECK(back.values.uploader == row.description && back.values.directory == row.name);
        FUZZ_CHECK(back.values.uploaded == values.uploaded && back.newer == (row.name.size() % 2 == 1));
      });
    }
    FUZZ_CHECK(records == 1 && reader.done());
  }
  index.write_piece(script, "p.html");
  std::size_t at = 0;
  while (at < script.size()) check_piece(script, at, rows, page);
  return 0;
}
