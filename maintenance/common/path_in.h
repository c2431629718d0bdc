#pragma once
// Paths of the files inside a directory, as the commands and the import name them.
#include <string>

/// `directory` and `name` joined by one slash.
std::string path_in(const std::string& directory, const std::string& name);
