#pragma once
// The readable table of `filebase list`: per area a heading with the number of files
// and bytes, then one row per file (id, name, size, date, upload time, downloads,
// uploader, whether it is listed, description); the further lines of a description
// stand under its first.
//
// The table is written while the rows stream past, so that a base of any size costs
// the same memory: each area's rows are read twice, first to measure them (count,
// bytes, the widths of the columns), then to write them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/byte_total.h"
#include "maintenance/common/file_row.h"

/// One area's table.
class AreaTable {
 public:
  static constexpr std::size_t kColumns = 9;

  /// First pass: each row of the area, in any order (descriptions are not needed).
  void measure(const FileRow& row);
  /// "Area N: X files, Y bytes" and the line of column headings.
  std::string heading(std::int64_t area) const;
  /// Second pass: the lines of one row, in id order.
  std::string lines(const FileRow& row) const;

 private:
  std::size_t files_ = 0;
  ByteTotal bytes_;
  std::array<std::size_t, kColumns> width_{};
};

/// The text that stands for an empty selection: an area, or the whole base, without files.
std::string empty_table(bool one_area, std::int64_t area);

/// 1234567 as "1,234,567".
std::string with_thousands(std::string_view digits);
