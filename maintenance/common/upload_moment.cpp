/*
 * Tries the word "now", then plain digits, then a local time, and holds the last two to the
 * allowed range.
 */
#include "maintenance/common/upload_moment.h"

#include "maintenance/common/calendar.h"

namespace {

/// 9999-12-31 23:59:59 UTC, the last moment of the last year that a date may name.
constexpr std::int64_t kLatest = 253402300799;

}  // namespace

std::optional<std::int64_t> parse_upload_moment(std::string_view text, std::int64_t now) {
  if (text == "now") return now;
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
    std::int64_t seconds = 0;
    for (const char digit : text) {
      seconds = seconds * 10 + (digit - '0');
      // Checked after each digit, so seconds never grows far enough to overflow, however long the
      // text; leading zeros do no harm.
      if (seconds > kLatest) return std::nullopt;
    }
    return seconds;
  }
  const std::optional<std::int64_t> local = parse_local_time(text);
  // The range applies to the converted moment: five hours west of UTC, 1969-12-31T19:00 is 0 and
  // passes.
  if (!local || *local < 0 || *local > kLatest) return std::nullopt;
  return local;
}
