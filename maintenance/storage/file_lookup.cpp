/*
 * Looks a name up among all names of an area, where an exact match beats one that differs in ASCII
 * case.
 */
#include "maintenance/storage/file_lookup.h"

#include "maintenance/common/byte_text.h"

Result<NamedFile> find_file(WritableBase& base, std::int64_t area, const std::string& name) {
  Result<std::vector<NamedFile>> names = base.names_in_area(area);
  if (!names.ok()) return names.failure();
  std::optional<NamedFile> found;
  int similar = 0;
  for (const NamedFile& file : names.value()) {
    // Returns even after similar names were counted, so `similar` decides only when no exact match
    // exists.
    if (file.name == name) return file;
    if (equal_ignoring_ascii_case(file.name, name)) {
      if (!found) found = file;
      ++similar;
    }
  }
  if (similar > 1) return Failure{name + ": several files of area " + std::to_string(area) + " have this name in other cases"};
  if (!found) return Failure{name + ": no such file in area " + std::to_string(area)};
  return *found;
}
