/*
 * Reads a ZIP file through libarchive, each member unpacked whole into memory, and gives a result
 * only when the reading got to the archive's end.
 */
#include "testing/zip_members.h"

#include <archive.h>
#include <archive_entry.h>

namespace test_files {

std::optional<std::vector<ZipMember>> zip_members(const std::string& path) {
  archive* reader = archive_read_new();
  archive_read_support_format_zip_seekable(reader);
  std::vector<ZipMember> members;
  bool ok = archive_read_open_filename(reader, path.c_str(), 65536) == ARCHIVE_OK;
  archive_entry* entry = nullptr;
  // Stays so when the open fails, as the loop then never asks for a header.
  int result = ARCHIVE_FATAL;
  while (ok && (result = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
    ZipMember member{archive_entry_pathname(entry), "", archive_entry_mtime(entry)};
    char buffer[65536];
    la_ssize_t got = 0;
    while ((got = archive_read_data(reader, buffer, sizeof buffer)) > 0) {
      member.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    if (got < 0) ok = false;
    members.push_back(std::move(member));
  }
  // A header that comes with a mere warning also ends the loop, and counts as failure here.
  if (result != ARCHIVE_EOF) ok = false;
  archive_read_free(reader);
  if (!ok) return std::nullopt;
  return members;
}

}  // namespace test_files
