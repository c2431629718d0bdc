#pragma once
// What the commands share: the reading of the options that several of them take.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "maintenance/commands/command_line.h"
#include "maintenance/common/result.h"
#include "maintenance/import/import_files.h"

inline constexpr std::string_view kDefaultUploader = "Sysop";
inline constexpr auto kDefaultWait = std::chrono::seconds(10);

/// --wait SECONDS, else the default wait for a base that another program holds.
Result<std::chrono::milliseconds> wait_option(const CommandLine& line);
/// --uploader NAME (at most 59 bytes, no control characters), if given.
Result<std::optional<std::string>> uploader_option(const CommandLine& line);
/// --uploaded of import and add: 'now', 'file' (the default; 'mtime' says the same) or
/// 'date'.
Result<UploadTime> upload_time_option(const CommandLine& line);
/// AREA (the second operand), --uploader and --uploaded of import and add, checked in
/// that order, as the settings of their store; the caller sets `now` and the listing.
Result<StoreSettings> store_settings_option(const CommandLine& line);
/// --date SOURCE of import and add.
Result<GatherOptions> gather_options(const CommandLine& line);
/// --include-hidden, --exclude GLOB, --recursive and --strict of import, into `options`.
Status directory_gather_options(const CommandLine& line, GatherOptions& options);
/// --date YYYY-MM-DD of `set`, if given.
Result<std::optional<std::string>> file_date_option(const CommandLine& line);
/// --uploaded WHEN of `set`, if given: 'now', a local time YYYY-MM-DD[THH:MM[:SS]] or
/// seconds since 1970 (see upload_moment.h).
Result<std::optional<std::int64_t>> upload_moment_option(const CommandLine& line);
/// --desc TEXT, if given, normalised like every description (then at most 4,095 bytes).
Result<std::optional<std::string>> description_option(const CommandLine& line);
