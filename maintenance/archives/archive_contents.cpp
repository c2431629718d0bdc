/*
 * Records a FILE_ID.DIZ as either text or a reason, and words the reasons for readings stopped by
 * their bounds.
 */
#include "maintenance/archives/archive_contents.h"

#include "maintenance/archives/diz_text.h"
#include "maintenance/descriptions/description_text.h"

void set_description(ArchiveContents& contents, std::string_view bytes, bool cut) {
  if (std::optional<std::string> not_text = why_not_text(bytes)) {
    contents.outcome = ArchiveContents::Outcome::not_text;
    // Clears what an earlier call may have left; `newest_date` stays untouched in both cases.
    contents.description.clear();
    contents.description_cut = false;
    contents.reason = std::move(*not_text);
    return;
  }
  contents.outcome = ArchiveContents::Outcome::found;
  contents.description = normalise_description(bytes);
  contents.description_cut = cut;
  contents.reason.clear();
}

std::string took_longer_than(std::chrono::milliseconds time) {
  const long long ms = time.count();
  std::string seconds = std::to_string(ms / 1000);
  if (ms % 1000 != 0) {
    // Adding 1000 keeps leading zeros: 1050 ms gives "1050", "050", then "05", so "1.05". The
    // nonzero remainder ends the trimming.
    std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
    while (fraction.back() == '0') fraction.pop_back();
    seconds += "." + fraction;
  }
  return "took longer than " + seconds + " s";
}

std::string needs_more_memory_than(std::size_t bytes) {
  // The shift rounds down to whole MiB.
  return "needs more memory than allowed: " + std::to_string(bytes >> 20) + " MiB";
}
