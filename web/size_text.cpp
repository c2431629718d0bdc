#include "web/size_text.h"

#include <array>

namespace web {
namespace {

using Bytes = ByteTotal::Sum;

void append_readable(std::string& out, Bytes bytes) {
  constexpr std::array<const char*, 5> kUnits = {" KB", " MB", " GB", " TB", " PB"};
  if (bytes < 1024) {
    out += ByteTotal::decimal(bytes);
    out += " B";
    return;
  }
  // The largest unit that the size reaches, then tenths of it, rounded half up; a size
  // that rounds up to 1024 of a unit shows in the next one.
  std::size_t unit = 0;
  Bytes scale = 1024;
  while (unit + 1 < kUnits.size() && bytes >= scale * 1024) {
    scale *= 1024;
    ++unit;
  }
  Bytes tenths = (bytes * 10 + scale / 2) / scale;
  if (tenths >= 10240 && unit + 1 < kUnits.size()) {
    ++unit;
    tenths = (tenths + 512) / 1024;
  }
  out += ByteTotal::decimal(tenths / 10);
  out += '.';
  out += static_cast<char>('0' + static_cast<int>(tenths % 10));
  out += kUnits[unit];
}

}  // namespace

void append_readable_size(std::string& out, std::int64_t bytes) {
  append_readable(out, static_cast<Bytes>(size_or_zero(bytes)));
}

std::string readable_size(std::int64_t bytes) {
  std::string out;
  append_readable_size(out, bytes);
  return out;
}

std::string readable_size(const ByteTotal& bytes) {
  std::string out;
  append_readable(out, bytes.sum());
  return out;
}

}  // namespace web
