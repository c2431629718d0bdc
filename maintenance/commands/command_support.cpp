/*
 * Turns the options of a parsed command line into checked values and settings. A reader gives a
 * Failure whose message names the option or operand, and otherwise a value; an option that was not
 * given becomes an empty optional or a default, which is no failure. store_settings_option joins
 * the readers for the area, the uploader and the upload time, and directory_gather_options adds to
 * a GatherOptions that the caller already has.
 */
#include "maintenance/commands/command_support.h"

#include <algorithm>
#include <ctime>

#include "maintenance/commands/command_options.h"
#include "maintenance/common/byte_text.h"
#include "maintenance/common/calendar.h"
#include "maintenance/common/upload_moment.h"
#include "maintenance/descriptions/description_text.h"

namespace {
// The list generator's buffers: an uploader of 59 bytes, a description of 4,095.
constexpr std::size_t kLongestUploader = 59;
constexpr std::size_t kLongestShownDescription = 4095;
}  // namespace

Result<std::chrono::milliseconds> wait_option(const CommandLine& line) {
  if (const auto text = line.value(option::wait)) return parse_wait(*text);
  return std::chrono::milliseconds(kDefaultWait);
}

Result<std::optional<std::string>> uploader_option(const CommandLine& line) {
  const std::optional<std::string> name = line.value(option::uploader);
  // A successful result around an empty optional: callers must test ok() first and then whether
  // there is a value.
  if (!name) return std::optional<std::string>();
  if (name->size() > kLongestUploader) return Failure{"--uploader may hold at most 59 bytes"};
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
  // letters would be refused as control characters.
  if (std::any_of(name->begin(), name->end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) {
    return Failure{"--uploader may not hold control characters"};
  }
  return name;
}

Result<std::optional<std::string>> description_option(const CommandLine& line) {
  const std::optional<std::string> text = line.value(option::desc);
  if (!text) return std::optional<std::string>();
  std::string description = normalise_description(*text);
  // The limit applies to the normalised text, not to the text as typed.
  if (description.size() > kLongestShownDescription) return Failure{"--desc may hold at most 4095 bytes"};
  return std::optional<std::string>(std::move(description));
}

Result<UploadTime> upload_time_option(const CommandLine& line) {
  const std::optional<std::string> value = line.value(option::uploaded);
  if (!value || *value == "file" || *value == "mtime") return UploadTime::file;
  if (*value == "now") return UploadTime::now;
  if (*value == "date") return UploadTime::date;
  return Failure{"--uploaded takes 'now', 'file' or 'date', not '" + *value + "'"};
}

Result<StoreSettings> store_settings_option(const CommandLine& line) {
  // The second operand is read without a check, so the operands must have been counted before this
  // call.
  const Result<std::int64_t> area = parse_area(line.operands[1]);
  if (!area.ok()) return area.failure();
  const Result<std::optional<std::string>> uploader = uploader_option(line);
  if (!uploader.ok()) return uploader.failure();
  const Result<UploadTime> uploaded = upload_time_option(line);
  if (!uploaded.ok()) return uploaded.failure();
  StoreSettings settings;
  settings.area = area.value();
  settings.uploader = uploader.value().value_or(std::string(kDefaultUploader));
  // Tells a name the user gave from the default: without --uploader the settings hold "Sysop" and
  // false, while "--uploader Sysop" gives the same name and true.
  settings.renew_uploader = uploader.value().has_value();
  settings.uploaded = uploaded.value();
  return settings;
}

Result<GatherOptions> gather_options(const CommandLine& line) {
  GatherOptions options;
  // Without --date, the date source keeps the default of GatherOptions.
  if (const std::optional<std::string> source = line.value(option::date)) {
    if (*source == "file") {
      options.date = DateSource::file;
    } else if (*source == "list") {
      options.date = DateSource::list;
    } else if (*source == "archive") {
      options.date = DateSource::archive;
    } else if (*source == "auto") {
      options.date = DateSource::automatic;
    } else {
      return Failure{"--date takes 'file', 'list', 'archive' or 'auto', not '" + *source + "'"};
    }
  }
  return options;
}

Status directory_gather_options(const CommandLine& line, GatherOptions& options) {
  options.strict = line.has(option::strict);
  options.include_hidden = line.has(option::include_hidden);
  options.recursive = line.has(option::recursive);
  options.excluded = line.values(option::exclude);
  // An empty pattern can come from "--exclude=" or from an empty quoted word; one among several is
  // enough to refuse the command.
  if (std::any_of(options.excluded.begin(), options.excluded.end(), [](const std::string& p) { return p.empty(); })) {
    return Failure{"--exclude needs a pattern"};
  }
  return success();
}

// Reads the same --date as gather_options, but here the value is a date and not the name of a
// source.
Result<std::optional<std::string>> file_date_option(const CommandLine& line) {
  const std::optional<std::string> value = line.value(option::date);
  if (!value) return std::optional<std::string>();
  if (std::optional<std::string> date = parse_iso_date(*value)) return date;
  return Failure{"--date takes a date YYYY-MM-DD, not '" + printable(*value) + "'"};
}

// Reads the same --uploaded as upload_time_option, but gives a moment in seconds instead of a
// choice of source.
Result<std::optional<std::int64_t>> upload_moment_option(const CommandLine& line) {
  const std::optional<std::string> value = line.value(option::uploaded);
  if (!value) return std::optional<std::int64_t>();
  if (const auto moment = parse_upload_moment(*value, static_cast<std::int64_t>(std::time(nullptr)))) return moment;
  return Failure{"--uploaded takes 'now', a local time YYYY-MM-DD[THH:MM[:SS]] or seconds since 1970, not '" +
                 printable(*value) + "'"};
}
