#pragma once
// Reads a FILES.BBS in the conventions that boards and authors wrote; see the rules at
// the top of files_bbs_parser.cpp. A pure function on the file's bytes.
#include <functional>
#include <string_view>
#include <vector>

#include "maintenance/common/case_folded_names.h"
#include "maintenance/descriptions/description_entry.h"

/// A line that begins with '-' or '+' and whose first word is the name of a file beside
/// the FILES.BBS: it is read as a ruler, comment or continuation, as every such line,
/// which is likely not what its writer meant.
struct NameLikeLine {
  int line = 0;
  std::string_view name;       ///< the file's name as the line writes it
  std::string_view continues;  ///< the name of the entry whose description it continues; empty: a ruler or comment
};
using NameLikeLineSink = std::function<void(const NameLikeLine&)>;

/// Reads a FILES.BBS, handing each entry to `sink` as soon as it is complete, in file
/// order. `directory_names`, when given, are the names of the files beside it; they let
/// an unquoted name with a blank in it ("ADD2PATH BAT") be told from a name followed by
/// its description, and each entry comes with the number of its name among them; and
/// each line that begins with '-' or '+' and names one of them goes to `name_like`, if
/// given. Returns the number of lines read.
int read_files_bbs(std::string_view bytes, const CaseFoldedNames* directory_names, const DescriptionEntrySink& sink,
                   const NameLikeLineSink& name_like = nullptr);

/// A FILES.BBS cut into at most `parts` parts, each of whole lines, that read_files_bbs
/// reads one apart from the other to the entries of the whole: those of each part in
/// their order, with line numbers counted from the part's start. Nothing after a Ctrl-Z
/// is in any part.
std::vector<std::string_view> cut_files_bbs(std::string_view bytes, std::size_t parts);

/// The entries of a FILES.BBS in file order, as read_files_bbs reads them.
std::vector<DescriptionEntry> parse_files_bbs(std::string_view bytes,
                                             const CaseFoldedNames* directory_names = nullptr);

/// True when `text`, written after a name and blanks on an entry line (and a counter,
/// then the date `date` and a blank, when `date` is given), reads back as exactly that
/// description text: it is not empty, does not start with a blank or tab, and does not
/// start like a download counter or a size and date, or after a date like a time or a
/// size.
bool reads_back_on_entry_line(std::string_view text, std::string_view date = {});
