#pragma once
// Writes small archives for the tests with libarchive.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class ArchiveKind { zip, tar_gz, seven_zip, seven_zip_lzma2, iso9660 };

/// Members (name, content) in the given order.
void write_archive(const std::string& path, ArchiveKind kind,
                   const std::vector<std::pair<std::string, std::string>>& members);

/// The CRC-32 that ZIP, 7z and ARJ archives carry.
std::uint32_t crc32_of(std::string_view bytes);

/// `data` as one bzip2 stream.
std::string bzip2_stream(std::string_view data);

/// The LZMA2 dictionary property of 768 MiB.
inline constexpr unsigned char kLzma2Dictionary768MiB = 35;

/// Makes the 7z archive at `path` (ArchiveKind::seven_zip_lzma2: one LZMA2 coder, its
/// header not compressed) declare the LZMA2 dictionary of property byte `property`,
/// its checksums made anew: its decoder then asks for that much memory, whatever the
/// archive holds.
void declare_lzma2_dictionary(const std::string& path, unsigned char property);
