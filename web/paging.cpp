/*
 * Writes one entry of the pager: a plain span when target is null, else a link, its address copied
 * unescaped and rel optional.
 */
#include "web/paging.h"

namespace web {
namespace detail {

void append_pager_link(std::string& out, std::string_view text, const std::string* target, const char* rel) {
  if (target == nullptr) {
    out += "<span>";
    out += text;
    out += "</span>";
    return;
  }
  out += "<a href=\"";
  out += *target;
  out += '"';
  if (rel != nullptr) {
    out += " rel=\"";
    out += rel;
    out += '"';
  }
  out += '>';
  out += text;
  out += "</a>";
}

}  // namespace detail
}  // namespace web
