// Fuzz target: read_keyword_line over a text in memory, with the read size given at
// build time (80 as for the settings file, 1024 as for the area definition file).
// Every line it gives is compared with the plain reading model, and the word helpers
// are checked on each line against the same model.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/keyword_line.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reading_model.h"
#include "platform/text_reader.h"

#ifndef ZENTROVA_READ_SIZE
#error "ZENTROVA_READ_SIZE must be defined"
#endif

namespace {

constexpr std::size_t kReadSize = ZENTROVA_READ_SIZE;

void check_line(const KeywordLine& line, const fuzz::ModelLine& expected) {
  FUZZ_CHECK_TEXT(line.verbatim_text, expected.verbatim);
  FUZZ_CHECK_TEXT(line.upper_text, expected.upper);
  FUZZ_CHECK(line.verbatim_text.size() <= kReadSize - 1);

  const std::vector<std::string> words = fuzz::model_words(expected.upper);
  FUZZ_CHECK(!words.empty());
  FUZZ_CHECK_TEXT(line.keyword, words[0]);
  FUZZ_CHECK(line.value_word.has_value() == (words.size() > 1));
  if (line.value_word) {
    FUZZ_CHECK_TEXT(*line.value_word, words[1]);
    FUZZ_CHECK(read_number(*line.value_word) == fuzz::model_number(*line.value_word));
  }
  FUZZ_CHECK(read_number(line.keyword) == fuzz::model_number(line.keyword));

  for (std::size_t first = 1; first <= 3; ++first) {
    const std::string joined = words_from(line.verbatim_text, static_cast<int>(first));
    FUZZ_CHECK_TEXT(joined, fuzz::model_words_from(line.verbatim_text, first));
  }
  const std::string trimmed = trim_blanks(line.verbatim_text);
  const std::size_t begin = line.verbatim_text.find_first_not_of(' ');
  const std::size_t end = line.verbatim_text.find_last_not_of(' ');
  FUZZ_CHECK_TEXT(trimmed, std::string_view(line.verbatim_text).substr(begin, end - begin + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<fuzz::ModelLine> expected = fuzz::model_lines(bytes, kReadSize);

  platform::TextReader reader = platform::TextReader::from_bytes(bytes);
  std::size_t count = 0;
  while (std::optional<KeywordLine> line = read_keyword_line(reader, kReadSize)) {
    FUZZ_CHECK(count < expected.size());
    check_line(*line, expected[count]);
    ++count;
  }
  FUZZ_CHECK(count == expected.size());
  // The end of the text stays the end.
  FUZZ_CHECK(!read_keyword_line(reader, kReadSize).has_value());
  return 0;
}
