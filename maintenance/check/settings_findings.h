#pragma once
// The findings about the lines of the settings file: keywords the reader does not
// know or that are hidden, values cut at a blank or at the end of a read, keywords
// given twice or without a value, NEWDAYS, WEBCODEPAGE, and which lists are written
// at all.
#include <cstdint>

#include "maintenance/check/board_reading.h"
#include "maintenance/check/finding.h"

/// `now`: the time of the check, seconds since 1970-01-01 UTC (for NEWDAYS).
void check_settings_lines(const BoardReading& reading, std::int64_t now, Findings& findings);

/// The keyword of `table` that `word` most probably misspells; "" when none is close.
std::string closest_keyword(std::string_view word, std::span<const std::string_view> table);

/// What the list generator does with the value of a keyword: "the list will be
/// written to /srv/lists/ALL.TXT" (with the host path), "NEWDAYS is 14", ...
std::string effect_of_value(std::string_view keyword, const std::string& value);

/// True for the keywords whose value is a path.
bool takes_a_path(std::string_view keyword);
