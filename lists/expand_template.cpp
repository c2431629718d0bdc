// Template expansion for the header and footer sections of a list.
//
// Rule: "{" followed by A, B, C, D or E (either case) is a placeholder:
//   A the current area's number "%5ld", B its name "%-25s", C its description "%-56s",
//   D the area's listed files "%9ld", E their bytes "%9ld";
//   in the new-files list's own templates alone also F, the day from which the list
//   reaches "MM/DD/YYYY", and G, NEWDAYS "%d" (elsewhere they are letters like others).
// Without a current area A, B and C give 5, 25 and 56 blanks, so columns stay put.
// "{" followed by any other character gives that character alone, which is not looked
// at again ("{{" gives "{", and a letter after it is plain text). A "{" at the very end
// vanishes. Everything else is copied unchanged; the result is never cut.
#include "lists/expand_template.h"

#include <cstddef>
#include <optional>

#include "lists/column_format.h"
#include "platform/text_reader.h"

namespace {

constexpr std::size_t kNumberWidth = 5;
constexpr std::size_t kNameWidth = 25;
constexpr std::size_t kDescriptionWidth = 56;
constexpr std::size_t kCountWidth = 9;

// Appends the value of placeholder `letter`; false when it is not a placeholder letter.
bool append_placeholder(std::string& out, char letter, const ListState& state, const NewFilesValues* new_files) {
  const AreaRecord* area = state.current_area;
  switch (letter) {
    case 'A':
    case 'a':
      if (area != nullptr) {
        append_right_aligned(out, area->number, kNumberWidth);
      } else {
        out.append(kNumberWidth, ' ');
      }
      return true;
    case 'B':
    case 'b':
      append_left_aligned(out, area != nullptr ? std::string_view(area->name) : std::string_view(), kNameWidth);
      return true;
    case 'C':
    case 'c':
      append_left_aligned(out, area != nullptr ? std::string_view(area->description) : std::string_view(),
                          kDescriptionWidth);
      return true;
    case 'D':
    case 'd':
      append_right_aligned(out, state.totals.area_files, kCountWidth);
      return true;
    case 'E':
    case 'e':
      append_right_aligned(out, state.totals.area_bytes, kCountWidth);
      return true;
    case 'F':
    case 'f':
      if (new_files == nullptr) return false;
      out += new_files->cutoff_date;
      return true;
    case 'G':
    case 'g':
      if (new_files == nullptr) return false;
      append_right_aligned(out, new_files->new_days, 0);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string expand_template_text(std::string_view text, const ListState& state, const NewFilesValues* new_files) {
  return expand_template_text(text, state, {}, new_files);
}

std::string expand_template_text(std::string_view text, const ListState& state, const AppendValue& append_value,
                                 const NewFilesValues* new_files) {
  std::string expansion;
  expansion.reserve(text.size());
  std::string value;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c != '{') {
      expansion.push_back(c);
      continue;
    }
    if (++pos == text.size()) break;  // a brace at the very end vanishes
    const char next = text[pos];
    if (!append_value) {
      if (!append_placeholder(expansion, next, state, new_files)) expansion.push_back(next);
      continue;
    }
    value.clear();
    if (append_placeholder(value, next, state, new_files)) {
      append_value(expansion, value);
    } else {
      expansion.push_back(next);
    }
  }
  return expansion;
}

std::optional<std::string> read_template(const std::string& path) {
  std::optional<platform::TextReader> file = platform::TextReader::open(path);
  if (!file) return std::nullopt;
  std::string text;
  for (int c = file->get(); c >= 0; c = file->get()) text.push_back(static_cast<char>(c));
  return text;
}

void report_missing_template(const std::string& path, std::ostream& console) {
  console << "\ncan`t open file " << path;
}
