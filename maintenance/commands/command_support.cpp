#include "maintenance/commands/command_support.h"

#include <algorithm>
#include <ctime>

#include "maintenance/common/byte_text.h"
#include "maintenance/common/calendar.h"
#include "maintenance/common/upload_moment.h"
#include "maintenance/descriptions/description_text.h"

namespace {
// The list generator's buffers: an uploader of 59 bytes, a description of 4,095.
constexpr std::size_t kLongestUploader = 59;
constexpr std::size_t kLongestShownDescription = 4095;
}  // namespace

int usage_error(Console& console, std::string_view command, std::string_view message) {
  console.error(std::string(command) + ": " + std::string(message) + " (see 'filebase " + std::string(command) +
                " --help')");
  return kExitUsage;
}

int fail(Console& console, std::string_view message) {
  console.error(message);
  return kExitFailure;
}

Result<std::chrono::milliseconds> wait_option(const CommandLine& line) {
  if (const auto text = line.value("wait")) return parse_wait(*text);
  return std::chrono::milliseconds(kDefaultWait);
}

Result<std::optional<std::string>> uploader_option(const CommandLine& line) {
  const std::optional<std::string> name = line.value("uploader");
  if (!name) return std::optional<std::string>();
  if (name->size() > kLongestUploader) return Failure{"--uploader may hold at most 59 bytes"};
  if (std::any_of(name->begin(), name->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return Failure{"--uploader may not hold control characters"};
  }
  return name;
}

Result<std::optional<std::string>> description_option(const CommandLine& line) {
  const std::optional<std::string> text = line.value("desc");
  if (!text) return std::optional<std::string>();
  std::string description = normalise_description(*text);
  if (description.size() > kLongestShownDescription) return Failure{"--desc may hold at most 4095 bytes"};
  return std::optional<std::string>(std::move(description));
}

Result<std::optional<std::int64_t>> uploaded_option(const CommandLine& line) {
  const std::optional<std::string> value = line.value("uploaded");
  if (!value || *value == "mtime") return std::optional<std::int64_t>();
  if (*value == "now") return std::optional<std::int64_t>(static_cast<std::int64_t>(std::time(nullptr)));
  return Failure{"--uploaded takes 'now' or 'mtime', not '" + *value + "'"};
}

Result<std::optional<std::string>> file_date_option(const CommandLine& line) {
  const std::optional<std::string> value = line.value("date");
  if (!value) return std::optional<std::string>();
  if (std::optional<std::string> date = parse_iso_date(*value)) return date;
  return Failure{"--date takes a date YYYY-MM-DD, not '" + printable(*value) + "'"};
}

Result<std::optional<std::int64_t>> upload_moment_option(const CommandLine& line) {
  const std::optional<std::string> value = line.value("uploaded");
  if (!value) return std::optional<std::int64_t>();
  if (const auto moment = parse_upload_moment(*value, static_cast<std::int64_t>(std::time(nullptr)))) return moment;
  return Failure{"--uploaded takes 'now', a local time YYYY-MM-DD[THH:MM[:SS]] or seconds since 1970, not '" +
                 printable(*value) + "'"};
}
