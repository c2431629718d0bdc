// Rules of the area definition file that the list generator applies without a word:
// - a keyword is the first word of its line; a tab before or after it, or a
//   byte-order mark, makes another word, and the line is ignored;
// - NAME, NUMBER, DESC and FLAGS set pending values that no block resets, so a block
//   without one of them takes the value of the latest earlier line;
// - NAME takes one word, NAME and DESC are cut at their width (255 and 54);
// - NUMBER and FLAGS read leading decimal digits only; FLAGS bit 512 hides the area;
// - AREABEGIN inside a block and AREAEND outside one stop the run; a block still open
//   at the end of the file is dropped.
#include "maintenance/check/area_findings.h"

#include <array>
#include <map>

#include "maintenance/check/settings_findings.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::array<std::string_view, 6> kBlockKeywords = {"AREABEGIN", "NAME", "NUMBER", "DESC", "FLAGS", "AREAEND"};
constexpr std::array<std::string_view, kAreaValueCount> kValueKeywords = {"NAME", "NUMBER", "DESC", "FLAGS"};

bool is_block_keyword(std::string_view word) { return lookup_keyword(word, kBlockKeywords) >= 0; }

/// Why a line whose keyword is not in the table hides one that matters; "" when it
/// hides none.
std::string hidden_keyword(const KeywordLine& line) {
  std::string keyword = line.keyword;
  std::string why;
  if (line.line_number == 1 && keyword.starts_with(kByteOrderMark)) {
    keyword.erase(0, kByteOrderMark.size());
    why = "a UTF-8 byte-order mark before ";
    const std::string hidden = keyword.substr(0, keyword.find('\t'));
    if (is_block_keyword(hidden)) return why + hidden + " hides the keyword";
  }
  if (const std::size_t tab = keyword.find('\t'); tab != std::string::npos) {
    const std::string before = keyword.substr(0, tab);
    const std::size_t after_begin = keyword.find_first_not_of('\t', tab);
    const std::string after =
        after_begin == std::string::npos ? "" : keyword.substr(after_begin, keyword.find('\t', after_begin) - after_begin);
    if (before.empty() && is_block_keyword(after)) return "a tab before " + after + " hides the keyword";
    if (is_block_keyword(before)) return "a tab between " + before + " and its value makes them one word";
  }
  if (const std::string near = closest_keyword(keyword, kBlockKeywords); !near.empty()) {
    return "unknown keyword " + keyword + " (did you mean " + near + "?)";
  }
  return "";
}

/// What a block's value is, in words: "number 7", "FLAGS 512 (not listed)", ...
std::string value_text(const AreaRecord& area, AreaValue value) {
  switch (value) {
    case AreaValue::name: return "the name " + (area.name.empty() ? std::string("(none)") : area.name);
    case AreaValue::number: return "the number " + std::to_string(area.number);
    case AreaValue::description: return "the description " + quoted(area.description);
    case AreaValue::flags: return area.listed == 1 ? std::string("listed FLAGS") : "FLAGS with bit 512 (not listed)";
  }
  return "";
}

/// True when `word` is an optional sign and decimal digits, all of which read_number takes.
bool is_decimal(std::string_view word) {
  const std::size_t sign = !word.empty() && (word[0] == '+' || word[0] == '-') ? 1 : 0;
  return word.size() > sign && word.find_first_not_of("0123456789", sign) == std::string_view::npos;
}

}  // namespace

std::string area_file_name(const BoardReading& reading) { return reading.run_settings().area_file_path; }

std::string area_label(const AreaRecord& area) {
  return "area " + std::to_string(area.number) + (area.name.empty() ? "" : " " + area.name);
}

void check_area_lines(const BoardReading& reading, Findings& findings) {
  if (!reading.area_file_read || !reading.areas.opened) return;  // told with the settings
  const std::string file = area_file_name(reading);
  const AreaFileReport& report = reading.areas;
  const auto add = [&](std::size_t line, Severity severity, std::string text) {
    findings.push_back({file, line, severity, std::move(text)});
  };

  std::size_t open_block = 0;  // AREABEGIN line of the block being read
  for (const AreaLineNote& note : report.lines) {
    const KeywordLine& line = note.line;
    if (note.keyword_index < 0) {
      if (const std::string why = hidden_keyword(line); !why.empty()) add(line.line_number, Severity::error, why + ": the line is ignored");
      continue;
    }
    const std::string& keyword = line.keyword;
    if (keyword == "AREABEGIN") {
      if (line.line_number == report.error_line) {
        add(line.line_number, Severity::error,
            "AREABEGIN inside the block of line " + std::to_string(open_block) +
                ", which has no AREAEND: the list generator stops (\"Error in Area-Config-File.\")");
      }
      open_block = line.line_number;
    } else if (keyword == "AREAEND") {
      if (line.line_number == report.error_line) {
        add(line.line_number, Severity::error,
            "AREAEND without AREABEGIN: the list generator stops (\"Error in Area-Config-File.\")");
      }
      open_block = 0;
    } else if (keyword == "NAME" || keyword == "NUMBER" || keyword == "FLAGS") {
      if (note.changed_nothing) {
        add(line.line_number, Severity::warning, keyword + " without a value: the line changes nothing");
      } else if (keyword == "NAME" && !note.unused_words.empty()) {
        add(line.line_number, Severity::warning,
            "NAME takes one word: the name is " + line.value_word->substr(0, kMaxAreaNameLength) + " (" +
                quoted(note.unused_words) + " is dropped)");
      } else if (!note.unused_words.empty()) {
        add(line.line_number, Severity::warning,
            keyword + " takes one word: " + quoted(note.unused_words) + " is ignored");
      }
      if (keyword != "NAME" && line.value_word && !is_decimal(*line.value_word)) {
        add(line.line_number, Severity::warning,
            keyword + " " + *line.value_word + " is read as " + std::to_string(read_number(*line.value_word)) +
                " (decimal digits only)" +
                (keyword == "FLAGS" ? std::string(": the area is listed") : std::string()));
      }
    }
    if (note.cut) {
      const std::size_t width = keyword == "NAME" ? kMaxAreaNameLength : kMaxAreaDescriptionLength;
      add(line.line_number, Severity::warning,
          keyword + " longer than " + std::to_string(width) + " characters is cut" +
              (keyword == "DESC" ? " to " + quoted(words_from(line.verbatim_text, 2).substr(0, width)) : std::string()));
    }
  }
  if (report.error_line != 0) return;  // the run stops; what the blocks would take does not matter

  // The blocks, each with the record it made.
  std::map<std::int32_t, std::size_t> first_block_of_number;  // block index
  bool any_listed = false;
  for (std::size_t i = 0; i < report.blocks.size(); ++i) {
    const AreaBlockNote& block = report.blocks[i];
    if (block.end_line == 0) {
      add(block.begin_line, Severity::error, "block without AREAEND: the list generator drops it");
      continue;
    }
    const AreaRecord& area = report.areas.at(i);
    any_listed = any_listed || area.listed == 1;
    for (std::size_t v = 0; v < kAreaValueCount; ++v) {
      const std::size_t from = block.value_line[v];
      if (from >= block.begin_line) continue;
      const auto value = static_cast<AreaValue>(v);
      std::string text = "block without " + std::string(kValueKeywords[v]) + " takes " + value_text(area, value);
      text += from == 0 ? " that no line set" : " from line " + std::to_string(from);
      Severity severity = Severity::warning;
      if (value == AreaValue::number) {
        text += ": it lists the files of area " + std::to_string(area.number);
        severity = Severity::error;
      } else if (value == AreaValue::flags && area.listed != 1) {
        text += ": the area is not listed";
        severity = Severity::error;
      }
      add(block.begin_line, severity, std::move(text));
    }
    if (const auto [it, first] = first_block_of_number.emplace(area.number, i); !first) {
      const AreaRecord& earlier = report.areas.at(it->second);
      const bool both_listed = earlier.listed == 1 && area.listed == 1;
      add(block.begin_line, both_listed ? Severity::error : Severity::warning,
          "NUMBER " + std::to_string(area.number) + " again (first in the block of line " +
              std::to_string(report.blocks[it->second].begin_line) + ")" +
              (both_listed ? ": the area's files are listed twice" : ""));
    }
  }
  if (!any_listed) {
    add(0, Severity::error,
        report.areas.empty() ? "no complete area block (AREABEGIN ... AREAEND): the lists hold no files"
                             : "no listed area (every block has FLAGS bit 512): the lists hold no files");
  }
}

