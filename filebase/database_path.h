#pragma once
// Where the database of a file base lies: "filebase.db" in the base directory, the
// directory named as the settings hold it (path translation applies).
#include <string>
#include <string_view>

/// The host path of the database of the base in `directory`.
std::string database_host_path(std::string_view directory);
