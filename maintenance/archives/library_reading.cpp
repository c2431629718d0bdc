/*
 * Walks an open archive once with libarchive and fills a LibraryReading with the outcome, the
 * FILE_ID.DIZ text and the newest member date. The library pulls its bytes through three callbacks
 * that share one Source, which holds the descriptor, the deadline and the block buffer. A
 * MemberSurvey gathers the dates and decides which member is taken as the description. Once the
 * library is reading, a broken structure, a passed deadline or a lack of memory ends the reading
 * through failed(), while a member that merely cannot be unpacked changes only the diz fields.
 */
#include "maintenance/archives/library_reading.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "maintenance/archives/member_survey.h"
#include "maintenance/common/local_date.h"

namespace {

constexpr std::size_t kReadBlockSize = 16384;

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

/// The file as libarchive reads it: blocks from the descriptor, seeks, and the clock
/// that ends a reading that takes too long.
struct Source {
  int fd = -1;
  std::chrono::steady_clock::time_point deadline;
  bool too_long = false;
  char block[kReadBlockSize];
};

// The clock is looked at before each block, so a passed deadline ends the reading at the library's
// next request and not in the middle of a read. A result of 0 tells the library that the file has
// ended. The block stays valid until the next call, which overwrites it.
la_ssize_t read_block(archive* a, void* data, const void** buffer) {
  auto* source = static_cast<Source*>(data);
  if (std::chrono::steady_clock::now() >= source->deadline) {
    source->too_long = true;
    archive_set_error(a, ETIMEDOUT, "took too long");
    return -1;
  }
  ssize_t got = 0;
  do {
    got = read(source->fd, source->block, sizeof source->block);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    archive_set_error(a, errno, "read error");
    return -1;
  }
  *buffer = source->block;
  return got;
}

la_int64_t seek_to(archive*, void* data, la_int64_t offset, int whence) {
  const off_t reached = lseek(static_cast<Source*>(data)->fd, static_cast<off_t>(offset), whence);
  return reached < 0 ? ARCHIVE_FATAL : reached;
}

la_int64_t skip_over(archive*, void* data, la_int64_t request) {
  // Never past the end: a shorter skip makes the library call the archive truncated.
  const int fd = static_cast<Source*>(data)->fd;
  struct stat status {};
  const off_t here = lseek(fd, 0, SEEK_CUR);
  if (here < 0 || fstat(fd, &status) != 0 || here >= status.st_size) return 0;
  // In a file of 100000 bytes at offset 90000, a request for 50000 skips 10000. A result of 0,
  // here and above, makes the library read the bytes instead.
  const la_int64_t skip = request < status.st_size - here ? request : status.st_size - here;
  return lseek(fd, static_cast<off_t>(skip), SEEK_CUR) < 0 ? 0 : skip;
}

std::string library_reason(archive* a, const char* fallback) {
  const char* text = archive_error_string(a);
  return text != nullptr && *text != '\0' ? std::string(text) : std::string(fallback);
}

/// The reading failed: why, and whether time or memory made it fail.
void failed(LibraryReading& result, archive* a, const Source& source, const char* fallback) {
  result.archive = LibraryReading::Archive::damaged;
  result.reason = library_reason(a, fallback);
  result.too_long = source.too_long;
  // The library keeps only its latest error, so this must run before another call on the archive
  // can replace it.
  result.out_of_memory = archive_errno(a) == ENOMEM;
}

LibraryReading::Format format_of(archive* a) {
  // The mask drops the variant bits and leaves the family, so all kinds of ZIP compare equal. RAR
  // 5 is a family of its own and needs its own case.
  switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
      return LibraryReading::Format::zip;
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
      return LibraryReading::Format::rar;
    default:
      return LibraryReading::Format::other;
  }
}

// Formats are enabled one by one because archive_read_support_format_all would bring in mtree too.
// This has to happen before the archive is opened, which is when the library picks among them.
void support_formats(archive* a) {
  archive_read_support_filter_all(a);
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
}

}  // namespace

LibraryReading read_with_library(int fd, bool want_date, std::chrono::steady_clock::time_point deadline) {
  LibraryReading result;
  // The descriptor may have been read before, and it must be seekable: a pipe fails here.
  if (lseek(fd, 0, SEEK_SET) != 0) {
    result.archive = LibraryReading::Archive::damaged;
    result.reason = "cannot be read";
    return result;
  }
  ArchivePtr reader(archive_read_new());
  auto source = std::make_unique<Source>();
  source->fd = fd;
  source->deadline = deadline;
  if (!reader) {
    result.archive = LibraryReading::Archive::damaged;
    result.reason = "out of memory";
    result.out_of_memory = true;
    return result;
  }
  archive* a = reader.get();
  support_formats(a);
  archive_read_set_callback_data(a, source.get());
  archive_read_set_read_callback(a, read_block);
  archive_read_set_seek_callback(a, seek_to);
  archive_read_set_skip_callback(a, skip_over);
  if (archive_read_open1(a) != ARCHIVE_OK) {
    failed(result, a, *source, "cannot be opened");
    // No format was chosen, and neither time nor memory was the cause, so the file is simply not
    // an archive the library knows.
    if (archive_format(a) == 0 && !result.too_long && !result.out_of_memory) {
      result.archive = LibraryReading::Archive::unrecognised;
    }
    result.format = format_of(a);
    return result;
  }

  MemberSurvey survey;
  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(a, &entry);
    if (status == ARCHIVE_EOF) break;
    result.format = format_of(a);
    // Warnings still come with a usable entry and pass; only codes below ARCHIVE_WARN end the
    // reading.
    if (status < ARCHIVE_WARN) {
      failed(result, a, *source, "damaged");
      return result;
    }
    const bool regular = archive_entry_filetype(entry) == AE_IFREG;
    const char* name = archive_entry_pathname(entry);
    // Dates are taken before the name is judged, so regular members without a name count as well.
    if (regular && want_date && archive_entry_mtime_is_set(entry)) {
      survey.add_date(name != nullptr ? name : "", local_date(archive_entry_mtime(entry)));
    }
    if (name == nullptr || !survey.takes_as_diz(name, regular)) continue;

    // With want_date the loop goes on after a description, and the survey may accept another, so
    // what an earlier one left is replaced.
    result.diz_name = name;
    result.diz_size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : -1;
    result.text.clear();
    result.text_cut = false;
    if (archive_entry_is_data_encrypted(entry) > 0) {
      result.diz = LibraryReading::Diz::encrypted;
      result.reason = "it is encrypted";
      if (!want_date) break;
      continue;
    }
    char block[kReadBlockSize];
    la_ssize_t got = 0;
    // Reading goes on until the text is longer than the limit, since a text of exactly
    // kLongestDizBytes is not cut. It can overshoot by up to one block, which is trimmed below.
    while (result.text.size() <= kLongestDizBytes && (got = archive_read_data(a, block, sizeof block)) > 0) {
      result.text.append(block, static_cast<std::size_t>(got));
    }
    // A fatal error, or any error caused by time or memory, fails the whole archive. Other errors
    // concern this member alone.
    if (got == ARCHIVE_FATAL || (got < 0 && (source->too_long || archive_errno(a) == ENOMEM))) {
      failed(result, a, *source, "damaged");
      return result;
    }
    if (got < 0) {
      result.diz = LibraryReading::Diz::unusable;
      result.reason = library_reason(a, "cannot be unpacked");
      result.text.clear();
    } else {
      result.diz = LibraryReading::Diz::found;
      result.reason.clear();
      if (result.text.size() > kLongestDizBytes) {
        result.text.resize(kLongestDizBytes);
        result.text_cut = true;
      }
    }
    if (!want_date) break;  // the FILE_ID.DIZ is all that is wanted
  }
  result.archive = LibraryReading::Archive::read;
  result.newest_date = survey.newest_date();
  return result;
}
