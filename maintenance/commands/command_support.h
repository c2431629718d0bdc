#pragma once
// What the commands share: exit statuses, the form of their error lines, and the
// options that several of them take.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "maintenance/commands/command_line.h"
#include "maintenance/common/console.h"
#include "maintenance/common/result.h"
#include "maintenance/import/import_files.h"

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

inline constexpr std::string_view kDefaultUploader = "Sysop";
inline constexpr auto kDefaultWait = std::chrono::seconds(10);

/// "filebase: COMMAND: MESSAGE (see 'filebase COMMAND --help')"; gives kExitUsage.
int usage_error(Console& console, std::string_view command, std::string_view message);
/// "filebase: MESSAGE"; gives kExitFailure.
int fail(Console& console, std::string_view message);
/// "filebase: ERROR; UNDONE" ("; nothing imported"), the stop in place of ERROR when a
/// stop signal has come (stop_signals.h), whose consequence the error then is; gives
/// kExitFailure.
int fail_undone(Console& console, const std::string& error, std::string_view undone);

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
/// --date SOURCE, --include-hidden, --exclude GLOB, --recursive and --strict of import
/// (add has --date only).
Result<GatherOptions> gather_options(const CommandLine& line);
/// --date YYYY-MM-DD of `set`, if given.
Result<std::optional<std::string>> file_date_option(const CommandLine& line);
/// --uploaded WHEN of `set`, if given: 'now', a local time YYYY-MM-DD[THH:MM[:SS]] or
/// seconds since 1970 (see upload_moment.h).
Result<std::optional<std::int64_t>> upload_moment_option(const CommandLine& line);
/// --desc TEXT, if given, normalised like every description (then at most 4,095 bytes).
Result<std::optional<std::string>> description_option(const CommandLine& line);
