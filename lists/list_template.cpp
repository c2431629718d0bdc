#include "lists/list_template.h"

#include <sstream>

#include "lists/expand_template.h"

ListTemplate::ListTemplate(const std::string& path) : path_(path) {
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
  out.write(expand_template_text(*text_, state));
}

bool ListTemplate::shows_counters(const ListState& state) const {
  if (!text_) return false;
  ListState other = state;
  other.totals.area_files += 1;
  other.totals.area_bytes.add(1);
  return expand_template_text(*text_, state) != expand_template_text(*text_, other);
}
