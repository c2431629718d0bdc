// Fuzz target: reflow_description, compared with a plain model of the re-flow rule,
// and checked for the shape of its result: line feeds only in break texts (a line feed
// and 13 blanks), at most nine of them, and apart from them words joined by single
// blanks with none at either end. reflow_description_into must give the same result
// into a string that still holds an earlier one, and reflow_description_to the same
// with its line end in the breaks, within reflow_capacity bytes of a buffer of exactly
// that size (so that the sanitizer sees any byte written past it).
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
#include "lists/reflow_description.h"

namespace {

constexpr std::string_view kBreak = "\n             ";

std::string model(std::string_view description, std::string_view no_desc) {
  std::string text(description.empty() ? no_desc : description);
  for (char& c : text) {
    if (c == '\n') c = ' ';
  }
  std::vector<std::string> words;
  std::string word;
  for (const char c : text + " ") {
    if (c != ' ') {
      word.push_back(c);
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  std::string result;
  int counter = 1;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == 0) {
      result = words[0];
      continue;
    }
    result += ' ';
    result += words[i];
    for (int k = 1; k <= 9; ++k) {
      if (counter == k && result.size() >= 60u * static_cast<std::size_t>(k)) {
        result += kBreak;
        counter = k + 1;
      }
    }
  }
  return result;
}

/// Checks the shape of a result and gives it with its break texts taken out.
std::string without_breaks(const std::string& result) {
  std::string rest;
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (result[i] == '\n') {
      FUZZ_CHECK(std::string_view(result).substr(i, kBreak.size()) == kBreak);
      ++breaks;
      i += kBreak.size() - 1;
      continue;
    }
    rest.push_back(result[i]);
  }
  FUZZ_CHECK(breaks <= 9);
  return rest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view description = input.substr(0, nul);
  const std::string_view no_desc = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);

  const std::string result = reflow_description(description, no_desc);
  FUZZ_CHECK_TEXT(result, model(description, no_desc));

  const std::string words = without_breaks(result);
  FUZZ_CHECK(words.find("  ") == std::string::npos);
  FUZZ_CHECK(words.empty() || words.front() != ' ');
  FUZZ_CHECK(words.empty() || words.back() != ' ');

  std::string reused = "an earlier result that is longer than many descriptions are";
  reflow_description_into(description, no_desc, reused);
  FUZZ_CHECK_TEXT(reused, result);

  for (const std::string_view line_end : {std::string_view("\r\n"), std::string_view("\n")}) {
    std::string expected;
    for (const char c : result) {
      if (c == '\n') {
        expected += line_end;
      } else {
        expected.push_back(c);
      }
    }
    const std::size_t capacity = reflow_capacity(description, no_desc, line_end);
    const std::unique_ptr<char[]> buffer(new char[capacity]);
    const std::size_t written = reflow_description_to(description, no_desc, line_end, buffer.get());
    FUZZ_CHECK(written <= capacity);
    FUZZ_CHECK_TEXT(std::string_view(buffer.get(), written), expected);
  }
  return 0;
}
