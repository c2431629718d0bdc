#include "maintenance/archives/archive_contents.h"

#include "maintenance/descriptions/description_text.h"

void set_description(ArchiveContents& contents, std::string_view bytes, bool cut) {
  contents.outcome = ArchiveContents::Outcome::found;
  contents.description = normalise_description(bytes);
  contents.description_cut = cut;
  contents.reason.clear();
}
