#pragma once
// The upload time that an operator writes on the command line (`filebase set
// --uploaded WHEN`), one of:
//   - "now": the time of the run;
//   - whole seconds since 1970-01-01 00:00 UTC (Unix time), digits only;
//   - a local time under TZ: 'YYYY-MM-DD' (its midnight), 'YYYY-MM-DDTHH:MM' or
//     'YYYY-MM-DDTHH:MM:SS'.
// The moment lies from 1970-01-01 00:00:00 UTC to 9999-12-31 23:59:59 UTC; the base
// stores no upload time before 1970.
#include <cstdint>
#include <optional>
#include <string_view>

/// The moment `text` names, in seconds since 1970; nothing when it names none. `now`
/// is what "now" gives.
std::optional<std::int64_t> parse_upload_moment(std::string_view text, std::int64_t now);
