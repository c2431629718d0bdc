/*
 * Finds the FILE_ID.DIZ of an archive in one forward pass with libarchive.
 * read_archive_description opens the file, walks the member headers and unpacks a candidate as
 * soon as its path proves nearer the root than the best so far, since the pass does not go back; a
 * nearer one met later overwrites the result. Failures the library reports become an outcome with
 * a reason. is_archive_name judges by the name alone and opens nothing.
 */
#include "maintenance/descriptions/archive_description.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "maintenance/common/byte_text.h"
#include "maintenance/common/local_date.h"
#include "maintenance/descriptions/description_text.h"

namespace {

constexpr std::size_t kReadBlockSize = 16384;
// A FILE_ID.DIZ is a few lines; what lies beyond this is not read.
constexpr std::size_t kLongestDizBytes = kLongestDescription;

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// The library may have no message for an error, so the fallback keeps the reason from being empty.
std::string library_reason(archive* a, std::string_view fallback) {
  const char* text = archive_error_string(a);
  return text != nullptr && *text != '\0' ? std::string(text) : std::string(fallback);
}

/// The number of directories above a member, or nullopt when it is no FILE_ID.DIZ.
std::optional<int> file_id_diz_depth(std::string_view path) {
  int depth = 0;
  std::string_view last;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") {
      // A part counts as a directory once another part follows it: A/B/FILE_ID.DIZ gives 2, while
      // ./FILE_ID.DIZ gives 0 because "." is skipped.
      if (!last.empty()) ++depth;
      last = part;
    }
    start = end + 1;
  }
  if (!equal_ignoring_ascii_case(last, "FILE_ID.DIZ")) return std::nullopt;
  return depth;
}

/// The part of `name` after its last dot; empty when there is none or when nothing
/// stands before the dot.
std::string_view extension_of(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

}  // namespace

bool is_archive_name(std::string_view name) {
  static constexpr std::string_view kArchives[] = {"ZIP", "7Z",  "RAR", "LZH", "LHA",  "CAB", "TAR", "TGZ", "TBZ",
                                                    "TBZ2", "TXZ", "TLZ", "TAZ", "CPIO", "ISO", "XAR", "JAR"};
  static constexpr std::string_view kCompressions[] = {"GZ", "BZ2", "XZ", "Z", "LZ", "LZMA", "ZST"};
  const std::string_view extension = extension_of(name);
  // The longest extensions in both lists have four letters, so a longer one cannot match; a name
  // that ends in a dot has an empty one.
  if (extension.empty() || extension.size() > 4) return false;
  for (std::string_view archive : kArchives) {
    if (equal_ignoring_ascii_case(extension, archive)) return true;
  }
  for (std::string_view compression : kCompressions) {
    if (!equal_ignoring_ascii_case(extension, compression)) continue;
    // Takes off the extension and its dot: a.tar.gz has 8 characters, 8 - 2 - 1 = 5, which leaves
    // a.tar with the extension TAR.
    const std::string_view inner = name.substr(0, name.size() - extension.size() - 1);
    return equal_ignoring_ascii_case(extension_of(inner), "TAR");  // a.tar.gz; a.gz alone is one compressed file
  }
  return false;
}

ArchiveDescription read_archive_description(const std::string& path, bool want_date) {
  ArchiveDescription result;
  ArchivePtr reader(archive_read_new());
  if (!reader) {
    result.outcome = ArchiveDescription::Outcome::broken_archive;
    result.reason = "out of memory";
    return result;
  }
  archive* a = reader.get();
  // Filters undo an outer compression, such as the gzip around a tar, before a format reader sees
  // the bytes.
  archive_read_support_filter_all(a);
  // Every archive format, but not mtree, which takes any text file for a listing.
  archive_read_support_format_7zip(a);
  archive_read_support_format_ar(a);
  archive_read_support_format_cab(a);
  archive_read_support_format_cpio(a);
  archive_read_support_format_iso9660(a);
  archive_read_support_format_lha(a);
  archive_read_support_format_rar(a);
  archive_read_support_format_rar5(a);
  archive_read_support_format_tar(a);
  archive_read_support_format_xar(a);
  archive_read_support_format_zip(a);
  if (archive_read_open_filename(a, path.c_str(), kReadBlockSize) != ARCHIVE_OK) {
    result.outcome = ArchiveDescription::Outcome::broken_archive;
    result.reason = library_reason(a, "cannot be opened");
    return result;
  }

  // Set also for a member that cannot be unpacked, so a readable copy further down does not take
  // the place of an unusable one nearer the root.
  std::optional<int> best_depth;
  std::optional<std::int64_t> newest;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF) break;
    if (status < ARCHIVE_WARN && best_depth == 0) {
      // Past the root FILE_ID.DIZ, only the date was sought: what was read stands.
      newest.reset();
      break;
    }
    // Codes below ARCHIVE_WARN are failures; a mere warning still comes with a usable header, so
    // the walk goes on.
    if (status < ARCHIVE_WARN) {
      result.outcome = ArchiveDescription::Outcome::broken_archive;
      result.reason = library_reason(a, "damaged");
      result.text.clear();
      return result;
    }
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    if (want_date && archive_entry_mtime_is_set(entry) != 0) {
      // The first dated member is its own starting value, so times before 1970, which are
      // negative, count as well.
      newest = std::max(newest.value_or(archive_entry_mtime(entry)), std::int64_t{archive_entry_mtime(entry)});
    }
    const char* name = archive_entry_pathname(entry);
    if (name == nullptr) continue;
    const std::optional<int> depth = file_id_diz_depth(name);
    // An equal depth is skipped too, which lets the first of several at the same level win.
    if (!depth || (best_depth && *depth >= *best_depth)) continue;

    best_depth = depth;
    std::string bytes;
    char block[kReadBlockSize];
    la_ssize_t got = 0;
    // One byte beyond the longest tells a longer member from one of exactly that length.
    while (bytes.size() <= kLongestDizBytes && (got = archive_read_data(a, block, sizeof block)) > 0) {
      bytes.append(block, static_cast<std::size_t>(got));
    }
    // A fatal error leaves the archive unreadable from here on, so the walk stops; other errors
    // concern this member, and the walk may still find a nearer one.
    if (got == ARCHIVE_FATAL) {
      result.outcome = ArchiveDescription::Outcome::broken_archive;
      result.reason = library_reason(a, "damaged");
      result.text.clear();
      return result;
    }
    if (got < 0) {
      result.outcome = ArchiveDescription::Outcome::member_unusable;
      result.reason = library_reason(a, "cannot be unpacked");
      result.text.clear();
    } else {
      result.outcome = ArchiveDescription::Outcome::found;
      // A deeper member that could not be unpacked may have left its reason here.
      result.reason.clear();
      result.text_cut = bytes.size() > kLongestDizBytes;
      if (result.text_cut) bytes.resize(kLongestDizBytes);
      result.text = normalise_description(bytes);
    }
    // With a date wanted the walk goes on, since a newer member may follow.
    if (*best_depth == 0 && !want_date) break;  // nothing lies nearer the root
  }
  // newest stays empty when no date was asked for, no regular member had one, or a later header
  // failed after a root FILE_ID.DIZ.
  if (newest) result.newest_date = local_date(*newest);
  return result;
}
