#pragma once
// Every option of `filebase`'s commands, once: the commands' tables are made of these,
// and the code asks a command line for an option by one of them, never by a string, so
// that a misspelt name is a name that does not compile.
#include "maintenance/commands/command_line.h"

namespace option {

// Of every command: the wait for a held base, and how a terminal shows the texts.
inline constexpr OptionSpec wait{"wait", true};
inline constexpr OptionSpec codepage{"codepage", true};
inline constexpr OptionSpec raw{"raw", false};

inline constexpr OptionSpec quiet{"quiet", false};
inline constexpr OptionSpec date{"date", true};
inline constexpr OptionSpec uploaded{"uploaded", true};
inline constexpr OptionSpec uploader{"uploader", true};
inline constexpr OptionSpec include_hidden{"include-hidden", false};
inline constexpr OptionSpec exclude{"exclude", true};
inline constexpr OptionSpec recursive{"recursive", false};
inline constexpr OptionSpec strict{"strict", false};
inline constexpr OptionSpec refresh{"refresh", false};
inline constexpr OptionSpec desc{"desc", true};
inline constexpr OptionSpec hidden{"hidden", false};
inline constexpr OptionSpec listable{"listable", false};
inline constexpr OptionSpec downloads{"downloads", true};
inline constexpr OptionSpec dry_run{"dry-run", false};
inline constexpr OptionSpec counters{"counters", false};

}  // namespace option
