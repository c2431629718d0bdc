#pragma once
// Writes small archives for the tests with libarchive.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ArchiveKind { zip, tar_gz, seven_zip };

/// Members (name, content) in the given order.
void write_archive(const std::string& path, ArchiveKind kind,
                   const std::vector<std::pair<std::string, std::string>>& members);

/// `data` as one bzip2 stream.
std::string bzip2_stream(std::string_view data);
