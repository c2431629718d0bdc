// Fuzz target: read_area_file on an area definition file with the input as its
// content. The area list, the outcome and the console text are compared with a plain
// model of the area rules built on the reading model:
//  - NAME, NUMBER, DESC and FLAGS set one pending record wherever they stand; NAME,
//    NUMBER and FLAGS without a value word change nothing; NAME is cut to 255 and DESC
//    (the words after the keyword in the file's case) to 54 characters; FLAGS bit 512
//    clears the listed flag; the pending record starts empty, number 0, listed 1;
//  - AREABEGIN opens a block, AREAEND appends the pending record and closes it;
//    AREABEGIN in an open block and AREAEND outside one stop with their error texts and
//    leave the list as it was; a block open at the end is dropped.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "config/area_file.h"
#include "config/area_list.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/reading_model.h"
#include "fuzz/scratch_file.h"

namespace {

struct Expected {
  AreaList areas;
  std::string console;
  StepOutcome outcome = StepOutcome::ok;
};

Expected model(std::string_view bytes, const AreaList& start) {
  Expected expected{start, "parsing area-file ... ", StepOutcome::ok};
  AreaList read;
  AreaRecord pending;
  bool open = false;
  for (const fuzz::ModelLine& line : fuzz::model_lines(bytes, kAreaReadSize)) {
    const std::vector<std::string> words = fuzz::model_words(line.upper);
    const std::string& keyword = words[0];
    const bool has_value = words.size() > 1;
    if (keyword == "AREABEGIN") {
      if (open) {
        expected.console += "Error in Area-Config-File.\nPlease check it and try again.\n";
        expected.outcome = StepOutcome::failed;
        return expected;
      }
      open = true;
    } else if (keyword == "AREAEND") {
      if (!open) {
        expected.console += "\nError in Area-Config-File.\nPlease check it and try again.\n";
        expected.outcome = StepOutcome::failed;
        return expected;
      }
      read.push_back(pending);
      open = false;
    } else if (keyword == "NAME" && has_value) {
      pending.name = words[1].substr(0, kMaxAreaNameLength);
    } else if (keyword == "NUMBER" && has_value) {
      pending.number = fuzz::model_number(words[1]);
    } else if (keyword == "FLAGS" && has_value) {
      pending.listed = (static_cast<std::uint32_t>(fuzz::model_number(words[1])) & 512u) != 0 ? 0 : 1;
    } else if (keyword == "DESC") {
      pending.description = fuzz::model_words_from(line.verbatim, 2).substr(0, kMaxAreaDescriptionLength);
    }
  }
  expected.areas.insert(expected.areas.end(), read.begin(), read.end());
  expected.console += "\n";
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& path = fuzz::scratch_file().write(data, size);

  // One record from before, which the parser must keep whatever happens.
  AreaList areas(1);
  areas[0].name = "EARLIER";
  areas[0].number = 7;
  const Expected expected = model(std::string_view(reinterpret_cast<const char*>(data), size), areas);

  // Read with a report, which must change nothing of the reading.
  std::ostringstream console;
  AreaFileReport report;
  const StepOutcome outcome = read_area_file(path, areas, console, &report);
  FUZZ_CHECK(outcome == expected.outcome);
  if (outcome == StepOutcome::ok) {
    FUZZ_CHECK(report.areas.size() + 1 == areas.size());
    FUZZ_CHECK(report.blocks.size() >= report.areas.size());
  }
  FUZZ_CHECK_TEXT(console.str(), expected.console);
  FUZZ_CHECK(areas.size() == expected.areas.size());
  for (std::size_t i = 0; i < areas.size(); ++i) {
    FUZZ_CHECK_TEXT(areas[i].name, expected.areas[i].name);
    FUZZ_CHECK_TEXT(areas[i].description, expected.areas[i].description);
    FUZZ_CHECK(areas[i].number == expected.areas[i].number);
    FUZZ_CHECK(areas[i].listed == expected.areas[i].listed);
    FUZZ_CHECK(areas[i].file_count == 0 && areas[i].byte_total == ByteTotal());
    FUZZ_CHECK(areas[i].name.size() <= kMaxAreaNameLength);
    FUZZ_CHECK(areas[i].description.size() <= kMaxAreaDescriptionLength);
  }
  return 0;
}
