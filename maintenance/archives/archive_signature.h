#pragma once
// What a file is, told by its first bytes and, where they say nothing, by its name:
//   - an archive: the bytes begin as an archive of a format that the readers know
//     (ZIP, ARJ, ARC/PAK, ZOO, LZH/LHA, RAR, 7z, CAB, HA, ACE, SQZ, tar, ...), whatever
//     the name; a file that cannot then be read is a damaged archive;
//   - a program (DOS or Linux): a self-extracting archive is one, but most are not; when no reader
//     reads it, it is simply no archive;
//   - what may hold an archive: one compressed stream (gzip, bzip2, xz, ...), which may
//     be a tar (a name such as .tar.gz or .tgz makes it an archive), or a file named
//     .iso, whose mark lies beyond the first bytes: libarchive alone tries it;
//   - named like one: the name ends like an archive's (.zip, .arj, .tar.gz, ...) but the
//     bytes begin as none (a text file named .ZIP): not read;
//   - none.
#include <cstddef>
#include <string_view>

enum class ArchiveSignature { archive, program, may_hold_archive, named_like_archive, none };

/// `head` is the file's beginning (kSignatureBytes or all of a shorter file).
ArchiveSignature archive_signature(std::string_view head, std::string_view name);

/// How much of a file's beginning archive_signature wants.
inline constexpr std::size_t kSignatureBytes = 512;

/// Where an ISO image has its mark (the first volume descriptor's), and the mark.
inline constexpr std::size_t kIsoMarkOffset = 32769;
inline constexpr std::string_view kIsoMark = "CD001";

/// Whether archive_signature gives may_hold_archive for `head` and `name` only because
/// the name is an ISO image's: the file is one only if it has the mark.
bool named_like_iso_image_only(std::string_view head, std::string_view name);
