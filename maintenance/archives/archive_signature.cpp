#include "maintenance/archives/archive_signature.h"

#include <algorithm>
#include <iterator>

#include "maintenance/common/byte_text.h"

namespace {

struct Magic {
  std::size_t offset;
  std::string_view bytes;
};

// The beginnings of the archive formats that libarchive or lsar read.
constexpr Magic kArchiveMagics[] = {
    {0, std::string_view("PK\x03\x04", 4)},          // ZIP
    {0, std::string_view("PK\x05\x06", 4)},          // ZIP without members
    {0, std::string_view("PK\x07\x08PK\x03\x04", 8)},  // ZIP, first of a spanned set
    {0, std::string_view("PK00PK\x03\x04", 8)},      // ZIP, spanning marker of old PKZIP
    {0, std::string_view("7z\xBC\xAF\x27\x1C", 6)},  // 7z
    {0, std::string_view("Rar!\x1A\x07", 6)},        // RAR 1.5 and later
    {0, std::string_view("RE\x7E\x5E", 4)},          // RAR 1.4
    {0, std::string_view("MSCF\0\0\0\0", 8)},        // Microsoft cabinet
    {7, std::string_view("**ACE**", 7)},             // ACE
    {0, std::string_view("HLSQZ", 5)},               // SQZ
    {0, std::string_view("SIT!", 4)},                // StuffIt
    {0, std::string_view("StuffIt ", 8)},            // StuffIt 5
    {257, std::string_view("ustar", 5)},             // tar
    {0, std::string_view("070701", 6)},              // cpio
    {0, std::string_view("070702", 6)},
    {0, std::string_view("070707", 6)},
    {0, std::string_view("xar!", 4)},                // xar
    {0, std::string_view("!<arch>\n", 8)},           // ar
};

// One compressed stream: a tar inside it makes it an archive.
constexpr Magic kCompressedMagics[] = {
    {0, std::string_view("\x1F\x8B", 2)},              // gzip
    {0, std::string_view("\x1F\x9D", 2)},              // compress
    {0, std::string_view("BZh", 3)},                   // bzip2
    {0, std::string_view("\xFD" "7zXZ\0", 6)},         // xz
    {0, std::string_view("\x28\xB5\x2F\xFD", 4)},      // zstd
    {0, std::string_view("LZIP", 4)},                  // lzip
};

bool starts_with(std::string_view head, const Magic& magic) {
  return head.size() >= magic.offset + magic.bytes.size() &&
         head.substr(magic.offset, magic.bytes.size()) == magic.bytes;
}

unsigned byte_at(std::string_view head, std::size_t i) { return static_cast<unsigned char>(head[i]); }

/// ARJ: the header mark, then the size of the main header, which is at most 2,600.
bool is_arj(std::string_view head) {
  if (head.size() < 4 || byte_at(head, 0) != 0x60 || byte_at(head, 1) != 0xEA) return false;
  const unsigned size = byte_at(head, 2) | (byte_at(head, 3) << 8);
  return size > 0 && size <= 2600;
}

/// ARC and PAK: Ctrl-Z, a method number (1-11; 0 ends the archive), a member name of at
/// most 12 printable bytes ended by NUL.
bool is_arc(std::string_view head) {
  if (head.size() < 29 || byte_at(head, 0) != 0x1A) return false;
  const unsigned method = byte_at(head, 1);
  if (method < 1 || method > 11) return false;
  std::size_t i = 2;
  for (; i < 15 && head[i] != '\0'; ++i) {
    if (byte_at(head, i) <= 0x20 || byte_at(head, i) >= 0x7F) return false;
  }
  return i > 2 && i < 15;
}

/// ZOO: its text mark and, at byte 20, its number.
bool is_zoo(std::string_view head) {
  return head.size() >= 24 && head.substr(0, 4) == "ZOO " &&
         head.substr(20, 4) == std::string_view("\xDC\xA7\xC4\xFD", 4);
}

/// LZH/LHA (and PMarc): the first member's method, "-lh5-" and the like, at byte 2.
bool is_lzh(std::string_view head) {
  if (head.size() < 7 || head[2] != '-' || head[6] != '-') return false;
  const std::string_view kind = head.substr(3, 2);
  return kind == "lh" || kind == "lz" || kind == "pm";
}

/// The part of `name` after its last dot; empty when there is none or when nothing
/// stands before the dot.
std::string_view extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

bool is_one_of(std::string_view extension, std::initializer_list<std::string_view> extensions) {
  for (std::string_view candidate : extensions) {
    if (equal_ignoring_ascii_case(extension, candidate)) return true;
  }
  return false;
}

/// A name such as a.tar.gz or a.tgz.
bool is_compressed_tar_name(std::string_view name) {
  const std::string_view extension = extension_of(name);
  if (is_one_of(extension, {"TGZ", "TBZ", "TBZ2", "TXZ", "TLZ", "TAZ", "TZST"})) return true;
  if (!is_one_of(extension, {"GZ", "BZ2", "XZ", "Z", "LZ", "LZMA", "ZST"})) return false;
  return equal_ignoring_ascii_case(extension_of(name.substr(0, name.size() - extension.size() - 1)), "TAR");
}

bool is_archive_name(std::string_view name) {
  return is_one_of(extension_of(name), {"ZIP", "7Z", "RAR", "ARJ", "ARC", "PAK", "ZOO", "LZH", "LHA", "CAB", "ACE",
                                        "SQZ", "SIT", "TAR", "CPIO", "XAR", "JAR"}) ||
         is_compressed_tar_name(name);
}

}  // namespace

bool named_like_iso_image_only(std::string_view head, std::string_view name) {
  return archive_signature(head, name) == ArchiveSignature::may_hold_archive &&
         equal_ignoring_ascii_case(extension_of(name), "ISO") &&
         std::none_of(std::begin(kCompressedMagics), std::end(kCompressedMagics),
                      [head](const Magic& magic) { return starts_with(head, magic); });
}

ArchiveSignature archive_signature(std::string_view head, std::string_view name) {
  for (const Magic& magic : kArchiveMagics) {
    if (starts_with(head, magic)) return ArchiveSignature::archive;
  }
  if (is_arj(head) || is_arc(head) || is_zoo(head) || is_lzh(head)) return ArchiveSignature::archive;
  for (const Magic& magic : kCompressedMagics) {
    if (starts_with(head, magic)) {
      return is_compressed_tar_name(name) ? ArchiveSignature::archive : ArchiveSignature::may_hold_archive;
    }
  }
  if (head.substr(0, 2) == "MZ" || head.substr(0, 4) == "\x7F" "ELF") return ArchiveSignature::program;
  // An ISO image begins with 32 KiB of its own; its mark lies beyond the head.
  if (equal_ignoring_ascii_case(extension_of(name), "ISO")) return ArchiveSignature::may_hold_archive;
  return is_archive_name(name) ? ArchiveSignature::named_like_archive : ArchiveSignature::none;
}
