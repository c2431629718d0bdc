// Fuzz target: expand_template_text, compared with a plain model of the expansion:
// "{" and A-E (either case) insert the area's number ("%5ld"), name ("%-25s"),
// description ("%-56s"), file count and bytes ("%9ld"); without an area A, B and C give
// 5, 25 and 56 blanks; in the new-files list's own templates also F and G, the
// cut-off day and NEWDAYS; "{" and any other character give that character alone; a
// "{" at the end vanishes; every other byte is copied. Each template is expanded both
// as an ordinary one and as one of the new-files list's own.
//
// Input layout: the template text up to the first NUL byte. After it, if present, the
// state: one byte whose bit 0 says whether there is a current area, the area number
// (4 bytes), the area's file count (4 bytes) and byte count (8 bytes), little-endian,
// then the area name up to the next NUL and the description after it. Without a NUL a
// fixed area is used, so that plain template files serve as seeds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/area_list.h"
#include "fuzz/fuzz_check.h"
#include "lists/expand_template.h"
#include "lists/list_state.h"

namespace {

/// Takes `count` bytes from the front of `rest` as a little-endian number; missing
/// bytes count as zero.
std::uint64_t take_number(std::string_view& rest, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t byte = i < rest.size() ? static_cast<unsigned char>(rest[i]) : 0u;
    value |= byte << (8 * i);
  }
  rest.remove_prefix(count < rest.size() ? count : rest.size());
  return value;
}

std::string left(std::string_view text, std::size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

std::string right(const std::string& digits, std::size_t width) {
  return digits.size() < width ? std::string(width - digits.size(), ' ') + digits : digits;
}

std::string model(std::string_view text, const ListState& state, const NewFilesValues* new_files) {
  const AreaRecord* area = state.current_area;
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 1 == text.size()) break;
    const char letter = text[++i];
    switch (letter) {
      case 'A': case 'a': out += area ? right(std::to_string(area->number), 5) : std::string(5, ' '); break;
      case 'B': case 'b': out += left(area ? area->name : "", 25); break;
      case 'C': case 'c': out += left(area ? area->description : "", 56); break;
      case 'D': case 'd': out += right(std::to_string(state.totals.area_files), 9); break;
      case 'E': case 'e': out += right(state.totals.area_bytes.decimal(), 9); break;
      case 'F': case 'f': out += new_files ? new_files->cutoff_date : std::string(1, letter); break;
      case 'G': case 'g': out += new_files ? std::to_string(new_files->new_days) : std::string(1, letter); break;
      default: out.push_back(letter); break;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string_view text = input.substr(0, nul);

  AreaRecord area;
  ListState state;
  if (nul == std::string_view::npos) {
    area.number = 12;
    area.name = "UTILS";
    area.description = "Utilities and tools";
    state.totals.area_files = 3;
    state.totals.area_bytes = ByteTotal(700);
    state.current_area = &area;
  } else {
    std::string_view rest = input.substr(nul + 1);
    const bool has_area = (take_number(rest, 1) & 1u) != 0;
    area.number = static_cast<std::int32_t>(static_cast<std::uint32_t>(take_number(rest, 4)));
    state.totals.area_files = static_cast<std::int32_t>(static_cast<std::uint32_t>(take_number(rest, 4)));
    state.totals.area_bytes = ByteTotal(take_number(rest, 8));
    const std::size_t split = rest.find('\0');
    area.name = std::string(rest.substr(0, split));
    if (split != std::string_view::npos) area.description = std::string(rest.substr(split + 1));
    if (has_area) state.current_area = &area;
  }

  FUZZ_CHECK_TEXT(expand_template_text(text, state), model(text, state, nullptr));
  const NewFilesValues new_files{"11/22/2026", state.totals.area_files};
  FUZZ_CHECK_TEXT(expand_template_text(text, state, &new_files), model(text, state, &new_files));
  return 0;
}
