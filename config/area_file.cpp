// The host's area definition file: blocks from AREABEGIN to AREAEND, read with a read
// size of 1024.
//
// The parser keeps one pending record. NAME, NUMBER, DESC and FLAGS overwrite its
// fields wherever they stand, inside a block or not, and nothing ever resets them: a
// block without one of these lines takes the value of the latest earlier line of that
// keyword. Before any such line the pending record is: name and description empty,
// number 0, listed 1. A NAME, NUMBER or FLAGS line without a value word changes
// nothing. AREAEND copies the pending record into a new entry of the area list.
// AREABEGIN inside a block and AREAEND outside one are errors; a block still open at
// the end of the file is dropped. Every other keyword, known or not, is ignored.
#include "config/area_file.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <new>
#include <optional>

#include "config/keyword_line.h"
#include "platform/text_reader.h"

namespace {

/// The area keywords, in the order of kAreaKeywords.
enum class AreaKeyword : std::uint8_t {
  area_begin,
  name,
  number,
  age,
  desc,
  sec1,
  sec2,
  flags,
  flags2,
  wsec1,
  wsec2,
  wflags1,
  wflags2,
  ssec1,
  ssec2,
  sflags1,
  sflags2,
  password,
  max_age,
  dl_path,
  ul_path,
  cost_per_k,
  area_end,
};

constexpr std::string_view keyword_text(AreaKeyword keyword) {
  return kAreaKeywords[static_cast<std::size_t>(keyword)];
}
static_assert(keyword_text(AreaKeyword::area_begin) == "AREABEGIN");
static_assert(keyword_text(AreaKeyword::desc) == "DESC");
static_assert(keyword_text(AreaKeyword::flags) == "FLAGS");
static_assert(keyword_text(AreaKeyword::ul_path) == "ULPATH");
static_assert(keyword_text(AreaKeyword::area_end) == "AREAEND");
static_assert(static_cast<std::size_t>(AreaKeyword::area_end) + 1 == kAreaKeywords.size());

constexpr const char* kStartMessage = "parsing area-file ... ";
constexpr const char* kCannotOpenMessage = "can't open area-file : ";
constexpr const char* kNestedBeginMessage = "Error in Area-Config-File.\n";
constexpr const char* kStrayEndMessage = "\nError in Area-Config-File.\n";
constexpr const char* kCheckMessage = "Please check it and try again.\n";
constexpr const char* kOutOfMemoryMessage = "\nnot enough memory for the area list\n";

/// FLAGS bit that keeps an area out of the lists.
constexpr std::uint32_t kUnlistedFlag = 0x200;

std::string cut(std::string text, std::size_t max_length) {
  if (text.size() > max_length) {
    text.resize(max_length);
  }
  return text;
}

/// The records read so far and the state between lines.
struct AreaParse {
  AreaList areas;
  AreaRecord pending;  // its defaults are the values before any line set them
  bool block_open = false;
  // Where the pending values and the open block come from, for a report.
  std::array<std::size_t, kAreaValueCount> value_line{};
  std::size_t begin_line = 0;
  AreaFileReport* report = nullptr;

  void set_by(AreaValue value, const KeywordLine& line) {
    value_line[static_cast<std::size_t>(value)] = line.line_number;
  }
  AreaBlockNote block(std::size_t end_line) const { return {begin_line, end_line, value_line}; }
};

/// The report's note of a line whose keyword was looked up as `index`.
AreaLineNote note_line(const KeywordLine& line, int index) {
  AreaLineNote note;
  note.line = line;
  note.keyword_index = index;
  if (index < 0) return note;
  const auto keyword = static_cast<AreaKeyword>(index);
  if (keyword == AreaKeyword::name || keyword == AreaKeyword::number || keyword == AreaKeyword::flags) {
    note.changed_nothing = !line.value_word;
    note.unused_words = words_from(line.verbatim_text, 3);
  }
  if (keyword == AreaKeyword::name) {
    note.cut = line.value_word && line.value_word->size() > kMaxAreaNameLength;
  } else if (keyword == AreaKeyword::desc) {
    note.cut = words_from(line.verbatim_text, 2).size() > kMaxAreaDescriptionLength;
  }
  return note;
}

enum class LineResult : std::uint8_t { go_on, nested_begin, stray_end };

LineResult apply_line(const KeywordLine& line, AreaParse& parse) {
  const int index = lookup_keyword(line.keyword, kAreaKeywords);
  if (parse.report != nullptr) parse.report->lines.push_back(note_line(line, index));
  if (index < 0) {
    return LineResult::go_on;
  }
  switch (static_cast<AreaKeyword>(index)) {
    case AreaKeyword::area_begin:
      if (parse.block_open) {
        return LineResult::nested_begin;
      }
      parse.block_open = true;
      parse.begin_line = line.line_number;
      break;
    case AreaKeyword::name:
      if (line.value_word) {
        parse.pending.name = cut(*line.value_word, kMaxAreaNameLength);
        parse.set_by(AreaValue::name, line);
      }
      break;
    case AreaKeyword::number:
      if (line.value_word) {
        parse.pending.number = read_number(*line.value_word);
        parse.set_by(AreaValue::number, line);
      }
      break;
    case AreaKeyword::desc:
      parse.pending.description = cut(words_from(line.verbatim_text, 2), kMaxAreaDescriptionLength);
      parse.set_by(AreaValue::description, line);
      break;
    case AreaKeyword::flags:
      if (line.value_word) {
        const auto flags = static_cast<std::uint32_t>(read_number(*line.value_word));
        parse.pending.listed = (flags & kUnlistedFlag) != 0 ? 0 : 1;
        parse.set_by(AreaValue::flags, line);
      }
      break;
    case AreaKeyword::area_end:
      if (!parse.block_open) {
        return LineResult::stray_end;
      }
      parse.areas.push_back(parse.pending);
      parse.block_open = false;
      if (parse.report != nullptr) parse.report->blocks.push_back(parse.block(line.line_number));
      break;
    case AreaKeyword::age:
    case AreaKeyword::sec1:
    case AreaKeyword::sec2:
    case AreaKeyword::flags2:
    case AreaKeyword::wsec1:
    case AreaKeyword::wsec2:
    case AreaKeyword::wflags1:
    case AreaKeyword::wflags2:
    case AreaKeyword::ssec1:
    case AreaKeyword::ssec2:
    case AreaKeyword::sflags1:
    case AreaKeyword::sflags2:
    case AreaKeyword::password:
    case AreaKeyword::max_age:
    case AreaKeyword::dl_path:
    case AreaKeyword::ul_path:
    case AreaKeyword::cost_per_k:
      break;
  }
  return LineResult::go_on;
}

StepOutcome parse_area_file(const std::string& path, AreaList& areas, std::ostream& console,
                            AreaFileReport* report) {
  console << kStartMessage;
  // Only a regular file is an area file: a FIFO read without a writer is empty, and
  // an empty area list would replace every list with one of no files.
  std::optional<platform::TextReader> file = platform::TextReader::open(path);
  if (!file || !file->is_regular_file()) {
    console << kCannotOpenMessage << path << "\n";
    return StepOutcome::failed;
  }

  AreaParse parse;
  parse.report = report;
  if (report != nullptr) report->opened = true;
  while (std::optional<KeywordLine> line = read_keyword_line(*file, kAreaReadSize)) {
    const LineResult result = apply_line(*line, parse);
    if (result != LineResult::go_on && report != nullptr) {
      report->error_line = line->line_number;
      report->areas = parse.areas;
    }
    switch (result) {
      case LineResult::go_on:
        break;
      case LineResult::nested_begin:
        console << kNestedBeginMessage << kCheckMessage;
        return StepOutcome::failed;
      case LineResult::stray_end:
        console << kStrayEndMessage << kCheckMessage;
        return StepOutcome::failed;
    }
  }
  file.reset();
  if (report != nullptr) {
    if (parse.block_open) report->blocks.push_back(parse.block(0));
    report->areas = parse.areas;
  }

  // A block still open here is dropped with its pending values. Reserving first means
  // the moves below cannot fail half-way.
  areas.reserve(areas.size() + parse.areas.size());
  areas.insert(areas.end(), std::make_move_iterator(parse.areas.begin()),
               std::make_move_iterator(parse.areas.end()));
  console << "\n";
  return StepOutcome::ok;
}

}  // namespace

StepOutcome read_area_file(const std::string& path, AreaList& areas, std::ostream& console,
                           AreaFileReport* report) {
  // The records are collected apart and appended only once the whole file is read, so
  // a failure leaves `areas` as it was.
  try {
    return parse_area_file(path, areas, console, report);
  } catch (const std::bad_alloc&) {
    console << kOutOfMemoryMessage;
    return StepOutcome::failed;
  }
}
