#include "maintenance/descriptions/descript_ion_parser.h"
// The conventions of DESCRIPT.ION read here:
//   - Text: a Ctrl-Z ends the file; lines end at LF, CR LF or a CR alone (text_lines.h).
//   - One line per file: the name in column 1, in double quotes when it holds blanks,
//     then blanks (or tabs), then the description.
//   - A Ctrl-D (byte 4) ends the description; what follows it on the line is other
//     programs' data and is dropped.
//   - A line that is empty or starts with a blank or tab names no file.
//   - Trailing blanks are dropped; a line with a name but no text is an entry with an
//     empty description.

#include "maintenance/common/text_lines.h"
#include "maintenance/descriptions/description_text.h"
#include "maintenance/descriptions/leading_name.h"

namespace {
constexpr char kEndOfDescription = '\x04';
}

void read_descript_ion(std::string_view bytes, const CaseFoldedNames* directory_names,
                       const DescriptionEntrySink& sink) {
  TextLines lines(bytes);
  DescriptionBuilder description;
  int number = 0;
  for (std::string_view line; lines.next(line);) {
    ++number;
    line = line.substr(0, line.find(kEndOfDescription));
    const std::optional<LeadingName> lead = leading_name(line);
    if (!lead) continue;
    const std::string_view text = line.substr(lead->end);
    std::size_t start = 0;
    while (start < text.size() && is_blank_or_tab(text[start])) ++start;
    description.clear();
    description.add_line(text.substr(start));
    const std::size_t name_number =
        directory_names != nullptr ? directory_names->find(lead->name) : CaseFoldedNames::npos;
    sink(DescriptionEntryView{lead->name, description.text(), std::nullopt, number, name_number, {}, description.cut()});
  }
}

std::vector<DescriptionEntry> parse_descript_ion(std::string_view bytes) {
  std::vector<DescriptionEntry> entries;
  read_descript_ion(bytes, nullptr, collect_into(entries));
  return entries;
}
