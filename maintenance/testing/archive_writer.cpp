/*
 * Builds archives in several formats through libarchive, and edits a finished 7z file at byte
 * level. write_archive and bzip2_stream follow libarchive's order: set the format and filter,
 * open, write the header of an entry and then its data, close. They check the close themselves,
 * because the unique_ptr that frees the writer drops its result. declare_lzma2_dictionary works on
 * an archive already on disk and patches it with the help of crc32_of and the two little-endian
 * helpers.
 */
#include "maintenance/testing/archive_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <fstream>
#include <iterator>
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
    case ArchiveKind::iso9660:
      archive_write_set_format_iso9660(a);
      break;
    case ArchiveKind::seven_zip_lzma2:
      archive_write_set_format_7zip(a);
      archive_write_set_format_option(a, "7zip", "compression", "lzma2");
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
    // A short write counts as a failure too, and so does a mere warning on the header. An empty
    // member passes, since 0 bytes written equal its size.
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
  // libarchive writes straight into this buffer, so it must not be resized before the close. 80000
  // bytes of input get 10000 + 4096 = 14096 bytes; a stream that needs more ends in the exception.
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

std::uint32_t crc32_of(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    // 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

namespace {

void put_le32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

std::uint64_t le64_at(const std::string& bytes, std::size_t at) {
  std::uint64_t value = 0;
  // i runs from 7 down to 0, so the byte at `at` + 7 ends up highest. The caller must make sure
  // that 8 bytes are there.
  for (std::size_t i = 8; i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

}  // namespace

void declare_lzma2_dictionary(const std::string& path, unsigned char property) {
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The start header: signature (6), version (2), its CRC (4), then the offset (8), size
  // (8) and CRC (4) of the header at the end.
  if (bytes.size() < 32) throw std::runtime_error(path + " is no 7z archive");
  // The stored offset counts from the end of the 32-byte start header: 100 means byte 132.
  const std::uint64_t header = 32 + le64_at(bytes, 12);
  const std::uint64_t size = le64_at(bytes, 20);
  if (header + size > bytes.size()) throw std::runtime_error(path + " is no 7z archive");
  // The coder: one byte of id size and flags (0x21: one byte, with properties), the id
  // of LZMA2 (0x21), the size of its properties (1), the property.
  const std::size_t coder = bytes.find(std::string("\x21\x21\x01", 3), header);
  if (coder == std::string::npos || coder + 3 >= header + size) {
    throw std::runtime_error(path + " has no LZMA2 coder in a plain header");
  }
  bytes[coder + 3] = static_cast<char>(property);
  // The order matters: this CRC is stored in bytes 28 to 31, inside the 20 bytes from 12 on that
  // the next checksum covers.
  put_le32(bytes, 28, crc32_of(std::string_view(bytes).substr(header, size)));
  put_le32(bytes, 8, crc32_of(std::string_view(bytes).substr(12, 20)));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}
