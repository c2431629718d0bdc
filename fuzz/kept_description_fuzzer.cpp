// Fuzz target: keep_description, the kept layout of a description (DESCLAYOUT KEEP),
// checked for the shape of its result and against a plain model where no line needs
// wrapping:
//  - its lines: the first as it follows the label, every further one empty or 14
//    blanks and a text; no text wider than 65 columns (a byte each, or a UTF-8
//    character each in a description that is valid UTF-8 with characters of more than
//    one byte), none ending with a blank, and no empty line at the end;
//  - nothing lost and nothing added: apart from blanks, tabs and line ends it holds the
//    bytes of the description (of NODESC when that is empty), in order;
//  - at least one line for each stored line up to the last one that shows anything;
//  - keep_description_to gives the same with its line end, in exactly
//    kept_description_size bytes of a buffer of that size (so that the sanitizer sees
//    any byte written past it).
//
// Input layout: the description up to the first NUL byte (a description from the file
// base never holds one), the NODESC text after it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "lists/kept_description.h"

namespace {

constexpr std::size_t kIndent = 14;
constexpr std::size_t kWidth = 65;

/// Decodes `text` strictly as UTF-8; true when it is valid and has a multi-byte character.
bool multibyte_utf8(std::string_view text) {
  bool multibyte = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    std::uint32_t code = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      code = (code << 6) | (c & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    multibyte = multibyte || n > 1;
    i += n;
  }
  return multibyte;
}

std::size_t columns(std::string_view text, bool utf8) {
  if (!utf8) return text.size();
  std::size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

std::vector<std::string> split(std::string_view text) {
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  return lines;
}

std::string without_white(std::string_view text) {
  std::string rest;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') rest.push_back(c);
  }
  return rest;
}

/// A stored line as the model shows it: tabs to stops of 8, trailing blanks dropped.
std::string shown(const std::string& line, bool utf8) {
  std::string out;
  for (const char c : line) {
    if (c == '\t') {
      do out.push_back(' ');
      while (columns(out, utf8) % 8 != 0);
    } else {
      out.push_back(c);
    }
  }
  out.erase(out.find_last_not_of(' ') + 1);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view description = input.substr(0, nul);
  const std::string_view no_desc = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  const std::string_view text = description.empty() ? no_desc : description;

  const std::string result = keep_description(description, no_desc);

  // The stored lines up to the last that shows anything.
  std::vector<std::string> stored = split(text);
  while (!stored.empty() && stored.back().find_first_not_of(" \t") == std::string::npos) stored.pop_back();
  std::string kept_text;
  for (std::size_t i = 0; i < stored.size(); ++i) kept_text += (i == 0 ? "" : "\n") + stored[i];
  const bool utf8 = multibyte_utf8(kept_text);

  if (stored.empty()) {
    FUZZ_CHECK(result.empty());
  } else {
    const std::vector<std::string> lines = split(result);
    FUZZ_CHECK(lines.size() >= stored.size());
    FUZZ_CHECK(!lines.back().empty() || lines.size() == 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      std::string_view line = lines[i];
      if (i > 0 && !line.empty()) {
        FUZZ_CHECK(line.substr(0, kIndent) == std::string(kIndent, ' '));
        line.remove_prefix(kIndent);
        FUZZ_CHECK(line.find_first_not_of(' ') != std::string_view::npos);
      }
      FUZZ_CHECK(columns(line, utf8) <= kWidth);
      FUZZ_CHECK(line.empty() || line.back() != ' ');
    }
    FUZZ_CHECK_TEXT(without_white(result), without_white(kept_text));

    // Where every line fits, the layout is the stored lines under the column.
    bool all_fit = true;
    std::string model;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const std::string line = shown(stored[i], utf8);
      all_fit = all_fit && columns(line, utf8) <= kWidth;
      const bool blank = line.find_first_not_of(' ') == std::string::npos;
      if (i > 0) model += "\n";
      if (!blank) model += (i > 0 ? std::string(kIndent, ' ') : "") + line;
    }
    if (all_fit) FUZZ_CHECK_TEXT(result, model);
  }

  for (const std::string_view line_end : {std::string_view("\r\n"), std::string_view("\n")}) {
    std::string expected;
    for (const char c : result) {
      if (c == '\n') {
        expected += line_end;
      } else {
        expected.push_back(c);
      }
    }
    const std::size_t room = kept_description_size(description, no_desc, line_end);
    const std::unique_ptr<char[]> buffer(new char[room == 0 ? 1 : room]);
    const std::size_t written = keep_description_to(description, no_desc, line_end, buffer.get());
    FUZZ_CHECK(written == room);
    FUZZ_CHECK_TEXT(std::string_view(buffer.get(), written), expected);
  }
  return 0;
}
