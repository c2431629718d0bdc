#include "maintenance/testing/archive_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

void write_archive(const std::string& path, ArchiveKind kind,
                   const std::vector<std::pair<std::string, std::string>>& members) {
  const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
  archive* a = writer.get();
  switch (kind) {
    case ArchiveKind::zip:
      archive_write_set_format_zip(a);
      break;
    case ArchiveKind::tar_gz:
      archive_write_set_format_pax_restricted(a);
      archive_write_add_filter_gzip(a);
      break;
    case ArchiveKind::seven_zip:
      archive_write_set_format_7zip(a);
      break;
  }
  if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) throw std::runtime_error("cannot write " + path);
  for (const auto& [name, content] : members) {
    const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(entry.get(), name.c_str());
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(content.size()));
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_perm(entry.get(), 0644);
    archive_entry_set_mtime(entry.get(), 1000000000, 0);
    if (archive_write_header(a, entry.get()) != ARCHIVE_OK ||
        archive_write_data(a, content.data(), content.size()) != static_cast<la_ssize_t>(content.size())) {
      throw std::runtime_error("cannot write " + name + " into " + path);
    }
  }
  if (archive_write_close(a) != ARCHIVE_OK) throw std::runtime_error("cannot finish " + path);
}

std::string bzip2_stream(std::string_view data) {
  const std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
  archive* a = writer.get();
  std::string out(data.size() / 8 + 4096, '\0');
  std::size_t used = 0;
  if (archive_write_add_filter_bzip2(a) != ARCHIVE_OK || archive_write_set_format_raw(a) != ARCHIVE_OK ||
      archive_write_set_bytes_in_last_block(a, 1) != ARCHIVE_OK ||
      archive_write_open_memory(a, out.data(), out.size(), &used) != ARCHIVE_OK) {
    throw std::runtime_error("cannot make a bzip2 stream");
  }
  const std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_size(entry.get(), static_cast<la_int64_t>(data.size()));
  if (archive_write_header(a, entry.get()) != ARCHIVE_OK ||
      archive_write_data(a, data.data(), data.size()) != static_cast<la_ssize_t>(data.size()) ||
      archive_write_close(a) != ARCHIVE_OK) {
    throw std::runtime_error("cannot make a bzip2 stream");
  }
  out.resize(used);
  return out;
}
