/*
 * Builds a description from lines into one normal form. normalise_description splits its text at
 * line feeds and passes the pieces, the last one included, to add_line, which cleans and joins
 * them; take then hands over the result and resets the builder. Between calls, text_ holds the
 * joined lines and ended_ makes add_line ignore what follows an end mark.
 */
#include "maintenance/description_text.h"

#include <algorithm>

namespace {
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFile = '\x1a';
}  // namespace

void DescriptionBuilder::clear() {
  text_.clear();
  kept_ = 0;
  ended_ = false;
}

void DescriptionBuilder::add_line(std::string_view line) {
  if (ended_) return;
  // npos is the largest size_t, so min gives the earlier mark, or npos when neither is there.
  if (const std::size_t end = std::min(line.find('\0'), line.find(kEndOfFile)); end != std::string_view::npos) {
    line = line.substr(0, end);
    ended_ = true;
  }
  // Empty lines at the start are dropped: text_ stays empty until a line holds text.
  const bool started = !text_.empty();
  if (started) text_.push_back('\n');
  const std::size_t begin = text_.size();
  for (std::size_t cr = line.find(kCarriageReturn); cr != std::string_view::npos; cr = line.find(kCarriageReturn)) {
    text_.append(line.substr(0, cr));
    line.remove_prefix(cr + 1);
  }
  text_.append(line);
  std::size_t end = text_.size();
  while (end > begin && text_[end - 1] == ' ') --end;
  text_.resize(end);
  // kept_ stays at the end of the last line with text, so take cuts off the empty lines after it,
  // while those followed by more text remain.
  if (end > begin) kept_ = end;
}

std::string DescriptionBuilder::take() {
  text_.resize(kept_);
  std::string taken = std::move(text_);
  clear();
  return taken;
}

std::string normalise_description(std::string_view text) {
  DescriptionBuilder builder;
  builder.reserve(text.size());
  for (std::size_t feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n')) {
    builder.add_line(text.substr(0, feed));
    text.remove_prefix(feed + 1);
  }
  builder.add_line(text);
  return builder.take();
}
