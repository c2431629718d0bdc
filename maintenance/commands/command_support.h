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

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

inline constexpr std::string_view kDefaultUploader = "Sysop";
inline constexpr auto kDefaultWait = std::chrono::seconds(10);

/// "filebase: COMMAND: MESSAGE (see 'filebase COMMAND --help')"; gives kExitUsage.
int usage_error(Console& console, std::string_view command, std::string_view message);
/// "filebase: MESSAGE"; gives kExitFailure.
int fail(Console& console, std::string_view message);

/// --wait SECONDS, else the default wait for a base that another program holds.
Result<std::chrono::milliseconds> wait_option(const CommandLine& line);
/// --uploader NAME (at most 59 bytes, no control characters), if given.
Result<std::optional<std::string>> uploader_option(const CommandLine& line);
/// --uploaded: 'now' gives the time of the run, for every file; 'mtime' (the default)
/// gives nothing, and each file counts from its modification time.
Result<std::optional<std::int64_t>> uploaded_option(const CommandLine& line);
/// --date YYYY-MM-DD of `set`, if given.
Result<std::optional<std::string>> file_date_option(const CommandLine& line);
/// --uploaded WHEN of `set`, if given: 'now', a local time YYYY-MM-DD[THH:MM[:SS]] or
/// seconds since 1970 (see upload_moment.h).
Result<std::optional<std::int64_t>> upload_moment_option(const CommandLine& line);
/// --desc TEXT, if given, normalised like every description (then at most 4,095 bytes).
Result<std::optional<std::string>> description_option(const CommandLine& line);
