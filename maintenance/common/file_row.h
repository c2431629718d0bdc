#pragma once
// One row of the table `files` (see filebase/schema.h).
#include <cstdint>
#include <string>

struct FileRow {
  std::int64_t id = 0;
  std::int64_t area = 0;
  std::string name;
  std::int64_t size = 0;
  std::string file_date;      ///< 'YYYY-MM-DD'
  std::int64_t uploaded = 0;  ///< seconds since 1970-01-01 UTC
  std::string uploader;
  std::int64_t downloads = 0;
  std::int64_t listable = 1;
  std::string description;

  bool operator==(const FileRow&) const = default;
};
