/*
 * Builds the short text that describes a list's archive: the list's name and kind, its date and
 * counts, and for a new-files list how far back it reaches.
 */
#include "lists/list_archive_description.h"

#include "lists/time_line.h"

namespace {

constexpr std::size_t kWidth = 45;  // the columns of a FILE_ID.DIZ line

std::string counted(std::int64_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string list_archive_description(const ListArchiveFacts& facts) {
  const std::string what = facts.new_files ? "new-files list of the board" : "all-files list of the board";
  std::string text;
  // The 3 is for " - ": a name of 15 characters with the 27 of the all-files text gives 45 and
  // still fits.
  if (facts.list_name.size() + 3 + what.size() <= kWidth) {
    text = facts.list_name + " - " + what + "\r\n";
  } else {
    // The capital comes from ASCII arithmetic, which needs a lower-case first letter, as both
    // texts have.
    text = facts.list_name + "\r\n" + static_cast<char>(what[0] - 'a' + 'A') + what.substr(1) + "\r\n";
  }
  text += "as of " + format_list_date(facts.made) + ": " + counted(facts.files, "file", "files") + " in " +
          counted(facts.areas, "area", "areas") + "\r\n";
  if (facts.new_files) {
    text += "new since " + format_list_date(facts.new_files->since) + " (" +
            counted(facts.new_files->days, "day", "days") + ")\r\n";
  }
  return text;
}
