/*
 * Builds a description line by line in one capped buffer, where whatever lies past kept_ is only
 * line feeds of empty lines, held until a later non-empty line makes them count.
 */
#include "maintenance/descriptions/description_text.h"

#include <algorithm>

#include "maintenance/common/byte_text.h"
#include "maintenance/common/text_lines.h"

void DescriptionBuilder::clear() {
  text_.clear();
  kept_ = 0;
  ended_ = false;
  full_ = false;
  cut_ = false;
}

void DescriptionBuilder::add_line(std::string_view line) {
  if (ended_) {
    // Once full, later lines are still looked at: only one with text before its NUL counts as cut,
    // not trailing empty lines.
    if (full_ && !trim_trailing_blanks(line.substr(0, line.find('\0'))).empty()) cut_ = true;
    return;
  }
  if (const std::size_t nul = line.find('\0'); nul != std::string_view::npos) {
    line = line.substr(0, nul);
    ended_ = true;
  }
  line = trim_trailing_blanks(line);
  // Empty lines at the start are dropped; text() leaves out those at the end.
  if (kept_ == 0 && line.empty()) return;
  std::size_t room = kLongestDescription - text_.size();
  if (kept_ > 0) {
    if (room == 0) {
      fill(!line.empty());
      return;
    }
    text_.push_back('\n');
    --room;
  }
  if (line.size() > room) {
    line = trim_trailing_blanks(line.substr(0, room));
    // The line was trimmed before, so its last byte, now cut off, was no blank: text is surely
    // lost.
    fill(true);
  }
  text_.append(line);
  // Lines "a", "", "b" give kept_ 1, 1, 4.
  if (!line.empty()) kept_ = text_.size();
}

void DescriptionBuilder::fill(bool text_left_out) {
  ended_ = true;
  full_ = true;
  cut_ = cut_ || text_left_out;
}

std::string DescriptionBuilder::take() {
  text_.resize(kept_);
  std::string taken = std::move(text_);
  clear();
  return taken;
}

std::string normalise_description(std::string_view text, bool* cut) {
  text = text.substr(0, text.find('\0'));
  DescriptionBuilder builder;
  builder.reserve(std::min(text.size(), kLongestDescription));
  TextLines lines(text);
  for (std::string_view line; lines.next(line);) builder.add_line(line);
  // Read before take(), whose clear() resets the flag.
  if (cut != nullptr) *cut = builder.cut();
  return builder.take();
}
