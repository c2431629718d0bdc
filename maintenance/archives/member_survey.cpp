/*
 * Splits member paths into parts, and from the last part and the count before it decides which
 * member is the description to read and which of two newest dates a member's date may raise. The
 * survey keeps its state between calls, so the order of takes_as_diz calls matters: the first
 * match closes the choice. Dates may come in any order.
 */
#include "maintenance/archives/member_survey.h"

#include "maintenance/common/byte_text.h"

namespace {

/// A member's path split at '/' and '\', "." and empty parts left out.
struct PathParts {
  std::string_view last;  ///< empty when there is no part
  int above = 0;          ///< the parts before the last
};

PathParts parts_of(std::string_view path) {
  PathParts parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      // "./A//FILE_ID.DIZ" ends with above at 1; ".." counts as a part like any other name.
      if (!parts.last.empty()) ++parts.above;
      parts.last = part;
    }
    start = end + 1;
  }
  return parts;
}

void keep_newest(std::optional<std::string>& newest, std::string_view date) {
  // Comparing as text gives the later date only because dates are written YYYY-MM-DD.
  if (!newest || date > *newest) newest = std::string(date);
}

}  // namespace

int file_id_diz_depth(std::string_view path) {
  const PathParts parts = parts_of(path);
  return equal_ignoring_ascii_case(parts.last, "FILE_ID.DIZ") ? parts.above : -1;
}

bool is_added_description(std::string_view path) {
  const std::string_view last = parts_of(path).last;
  return equal_ignoring_ascii_case(last, "FILE_ID.DIZ") || equal_ignoring_ascii_case(last, "DESC.SDI");
}

bool MemberSurvey::takes_as_diz(std::string_view name, bool regular) {
  if (!regular || has_diz_ || file_id_diz_depth(name) != 0) return false;
  has_diz_ = true;
  return true;
}

void MemberSurvey::add_date(std::string_view name, std::string_view date) {
  keep_newest(is_added_description(name) ? newest_description_date_ : newest_file_date_, date);
}
