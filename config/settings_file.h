#pragma once
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "config/run_settings.h"
#include "filebase/step_outcome.h"

/// The settings file is read with this read size: at most 79 characters a read.
inline constexpr std::size_t kSettingsReadSize = 80;

/// The keywords of the settings file; a keyword's index is its position. The web
/// site's keywords come after the board's own.
inline constexpr std::array<std::string_view, 15> kSettingsKeywords = {
    "FILESBASE", "FILESCONFIG", "ALLFILES", "NEWFILES", "INFFILES", "AREAHEADER",
    "AREAFOOTER", "NODESC", "HEADER", "FOOTER", "NEWDAYS",
    "WEBFILES", "WEBHEADER", "WEBFOOTER", "WEBCODEPAGE",
};

/// Reads the settings file at `path` into `settings`, printing its progress and error
/// messages on `console`. ok only when the file was read and FILESBASE is set.
StepOutcome read_settings_file(const std::string& path, RunSettings& settings, std::ostream& console);
