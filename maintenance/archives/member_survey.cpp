#include "maintenance/archives/member_survey.h"

#include "maintenance/common/byte_text.h"

int file_id_diz_depth(std::string_view path) {
  int depth = 0;
  std::string_view last;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!last.empty()) ++depth;
      last = part;
    }
    start = end + 1;
  }
  return equal_ignoring_ascii_case(last, "FILE_ID.DIZ") ? depth : -1;
}

bool MemberSurvey::prefers(std::string_view name, bool regular) {
  if (!regular) return false;
  const int depth = file_id_diz_depth(name);
  if (depth < 0 || (best_depth_ >= 0 && depth >= best_depth_)) return false;
  best_depth_ = depth;
  return true;
}

void MemberSurvey::add_date(std::string_view date) {
  if (!newest_date_ || date > *newest_date_) newest_date_ = std::string(date);
}
