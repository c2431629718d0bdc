/*
 * Drops padding from the end, then looks for a NUL, then weighs control codes against the
 * remaining length; the first check that fails gives the reason.
 */
#include "maintenance/archives/diz_text.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr char kCtrlZ = '\x1A';
constexpr char kEscape = '\x1B';

bool is_control_code(char c) {
  // Where char is signed, bytes above 127 are negative and would count as control codes without
  // this cast.
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != kEscape;
}

}  // namespace

std::optional<std::string> why_not_text(std::string_view bytes) {
  std::size_t end = bytes.size();
  while (end > 0 && (bytes[end - 1] == '\0' || bytes[end - 1] == kCtrlZ)) --end;
  const std::string_view text = bytes.substr(0, end);
  if (text.find('\0') != std::string_view::npos) return "it holds NUL bytes";
  const auto controls = static_cast<std::size_t>(std::count_if(text.begin(), text.end(), is_control_code));
  // Exactly half still passes: 2 codes in 4 bytes give 4 > 4, false.
  if (controls * 2 > text.size()) return "it is mostly control codes";
  return std::nullopt;
}
