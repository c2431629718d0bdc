/*
 * Reads a template's file once, on construction, and expands the text anew at each write with the
 * state given then.
 */
#include "lists/list_template.h"

#include <sstream>
#include <utility>

#include "lists/expand_template.h"

ListTemplate::ListTemplate(const std::string& path, std::optional<NewFilesValues> new_files)
    : path_(path), new_files_(std::move(new_files)) {
  if (!path_.empty()) text_ = read_template(path_);
}

void ListTemplate::write(ListOutput& out, const ListState& state) const {
  if (path_.empty()) return;
  if (!text_) {
    std::ostringstream message;
    report_missing_template(path_, message);
    out.message(message.str());
    return;
  }
  out.write(expand_template_text(*text_, state, new_files_ ? &*new_files_ : nullptr));
}

// Found by trial: expands the text with the counters as they are and again with one more file and
// one more byte. Different results mean that a counter shows.
bool ListTemplate::shows_counters(const ListState& state) const {
  if (!text_) return false;
  ListState other = state;
  other.totals.area_files += 1;
  other.totals.area_bytes.add(1);
  const NewFilesValues* values = new_files_ ? &*new_files_ : nullptr;
  return expand_template_text(*text_, state, values) != expand_template_text(*text_, other, values);
}
