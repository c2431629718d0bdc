#pragma once
// The members of a ZIP file as an unzipper of its own (libarchive, through the central
// directory) reads them, for the tests of the lists' ZIP copies.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test_files {

struct ZipMember {
  std::string name;
  std::string bytes;
  std::int64_t mtime = 0;  // as the reader takes the MS-DOS time: local time of the test's zone
};

/// The members of the ZIP file at `path`, in order; none when any of them cannot be read.
std::optional<std::vector<ZipMember>> zip_members(const std::string& path);

}  // namespace test_files
