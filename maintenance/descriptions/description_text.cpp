#include "maintenance/descriptions/description_text.h"

#include "maintenance/common/byte_text.h"
#include "maintenance/common/text_lines.h"

void DescriptionBuilder::clear() {
  text_.clear();
  kept_ = 0;
  ended_ = false;
}

void DescriptionBuilder::add_line(std::string_view line) {
  if (ended_) return;
  if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) {
    line = line.substr(0, nul);
    ended_ = true;
  }
  line = trim_trailing_blanks(line);
  // Empty lines at the start are dropped; text() leaves out those at the end.
  if (kept_ == 0 && line.empty()) return;
  if (kept_ > 0) text_.push_back('\n');
  text_.append(line);
  if (!line.empty()) kept_ = text_.size();
}

std::string DescriptionBuilder::take() {
  text_.resize(kept_);
  std::string taken = std::move(text_);
  clear();
  return taken;
}

std::string normalise_description(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  DescriptionBuilder builder;
  builder.reserve(text.size());
  TextLines lines(text);
  for (std::string_view line; lines.next(line);) builder.add_line(line);
  return builder.take();
}
