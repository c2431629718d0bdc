// Fuzz target: the FILES.BBS parser of the maintenance program, on the input as a
// FILES.BBS, once without and once with the names of the directory's files (taken
// from the first parse: each name, and each name joined with the first word of its
// description, so that the joining of an unquoted name with a blank is exercised).
// Checks: entries in line order, names without line ends, descriptions in their
// stored form (normalise_description gives them back unchanged), no Ctrl-Z or NUL
// anywhere; and the writer's promise that a FILES.BBS written from the entries reads
// back to the same names and descriptions (and counters), with and without counters.
// A FILES.BBS cut into parts (as a large one is read by several threads) must read, part
// by part, to the entries of the whole, line numbers included.
// The case-folding name table that the reader uses is compared with a plain map: every
// word of the input goes into it, and each entry's name number must be the table's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "maintenance/common/case_folded_names.h"
#include "maintenance/common/file_row.h"
#include "maintenance/descriptions/description_entry.h"
#include "maintenance/descriptions/description_text.h"
#include "maintenance/descriptions/files_bbs_parser.h"
#include "maintenance/descriptions/files_bbs_writer.h"

namespace {

void check_entries(const std::vector<DescriptionEntry>& entries) {
  int previous_line = 0;
  for (const DescriptionEntry& entry : entries) {
    FUZZ_CHECK(entry.line > previous_line);
    previous_line = entry.line;
    FUZZ_CHECK(entry.name.find_first_of(std::string_view("\r\n\x1a", 3)) == std::string::npos);
    FUZZ_CHECK(entry.description.find_first_of(std::string_view("\r\x1a\0", 3)) == std::string::npos);
    FUZZ_CHECK_TEXT(normalise_description(entry.description), entry.description);
    FUZZ_CHECK(!entry.downloads || *entry.downloads >= 0);
  }
}

/// Writes the entries (with or without counters and dates) and reads them back.
void check_round_trip(const std::vector<DescriptionEntry>& entries, bool with_counters) {
  std::vector<FileRow> rows;
  for (const DescriptionEntry& entry : entries) {
    FileRow row;
    row.name = entry.name;
    row.description = entry.description;
    row.downloads = entry.downloads.value_or(0);
    row.file_date = "1995-06-07";
    rows.push_back(row);
  }
  const WrittenFilesBbs written = write_files_bbs(rows, {.counters = with_counters, .dates = with_counters});
  if (!written.unreadable_names.empty()) return;  // the writer said these cannot read back
  const std::vector<DescriptionEntry> again = parse_files_bbs(written.bytes);
  if (again.size() != rows.size()) {
    fuzz::dump("written", written.bytes);
    FUZZ_CHECK(again.size() == rows.size());
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    FUZZ_CHECK_TEXT(again[i].name, rows[i].name);
    FUZZ_CHECK_TEXT(again[i].description, rows[i].description);
    if (with_counters) {
      FUZZ_CHECK(again[i].downloads == rows[i].downloads);
      FUZZ_CHECK_TEXT(again[i].date, rows[i].file_date);
    }
  }
}

std::string folded(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

/// Inserts `name` into both tables and checks that they agree.
void insert_name(CaseFoldedNames& names, std::map<std::string, std::size_t>& model, std::string_view name) {
  const auto [it, is_new] = model.emplace(folded(name), model.size());
  const auto [number, inserted] = names.insert(name);
  FUZZ_CHECK(inserted == is_new);
  FUZZ_CHECK(number == it->second);
  FUZZ_CHECK(names.size() == model.size());
  FUZZ_CHECK_TEXT(names.folded(number), it->first);
}

void check_names(const CaseFoldedNames& names, const std::map<std::string, std::size_t>& model,
                 std::string_view name) {
  const auto it = model.find(folded(name));
  FUZZ_CHECK(names.find(name) == (it == model.end() ? CaseFoldedNames::npos : it->second));
}

/// Reads the parts of `bytes` one by one and compares what they give with `whole`.
void check_parts(std::string_view bytes, std::size_t parts, const std::vector<DescriptionEntry>& whole) {
  const std::vector<std::string_view> pieces = cut_files_bbs(bytes, parts);
  FUZZ_CHECK(pieces.size() <= parts);
  std::vector<DescriptionEntry> joined;
  int lines_before = 0;
  const char* next = bytes.data();
  for (const std::string_view piece : pieces) {
    // Whole lines of the text, in order, none twice.
    FUZZ_CHECK(piece.data() >= next && piece.data() + piece.size() <= bytes.data() + bytes.size());
    FUZZ_CHECK(piece.data() == bytes.data() || piece.data()[-1] == '\n' || piece.data()[-1] == '\r');
    FUZZ_CHECK(piece.find('\x1a') == std::string_view::npos);
    next = piece.data() + piece.size();
    lines_before += read_files_bbs(piece, nullptr, [&](const DescriptionEntryView& entry) {
      joined.push_back(DescriptionEntry{std::string(entry.name), std::string(entry.description), entry.downloads,
                                        entry.line + lines_before, std::string(entry.date), entry.cut});
    });
  }
  FUZZ_CHECK(joined.size() == whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) {
    FUZZ_CHECK_TEXT(joined[i].name, whole[i].name);
    FUZZ_CHECK_TEXT(joined[i].description, whole[i].description);
    FUZZ_CHECK(joined[i].downloads == whole[i].downloads);
    FUZZ_CHECK(joined[i].line == whole[i].line);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const std::vector<DescriptionEntry> plain = parse_files_bbs(bytes);
  check_entries(plain);
  for (const std::size_t parts : {2u, 3u, 7u}) check_parts(bytes, parts, plain);

  CaseFoldedNames names;
  std::map<std::string, std::size_t> model;
  for (const DescriptionEntry& entry : plain) {
    insert_name(names, model, entry.name);
    const std::string_view description = entry.description;
    const std::size_t word_end = description.find_first_of(" \t\n");
    insert_name(names, model, entry.name + " " + std::string(description.substr(0, word_end)));
  }
  // Every word of the input too, so that the table grows and its probing is exercised.
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = std::min(bytes.find_first_of(" \t\r\n", start), bytes.size());
    if (end > start) insert_name(names, model, bytes.substr(start, end - start));
    start = end + 1;
  }
  for (const DescriptionEntry& entry : plain) check_names(names, model, entry.name);

  std::vector<DescriptionEntry> with_names;
  read_files_bbs(bytes, &names, [&](const DescriptionEntryView& entry) {
    FUZZ_CHECK(entry.name_number == names.find(entry.name));
    with_names.push_back(DescriptionEntry{std::string(entry.name), std::string(entry.description),
                                          entry.downloads, entry.line, std::string(entry.date), entry.cut});
  });
  check_entries(with_names);

  for (const std::vector<DescriptionEntry>* entries : {&plain, &std::as_const(with_names)}) {
    check_round_trip(*entries, false);
    check_round_trip(*entries, true);
  }
  return 0;
}
