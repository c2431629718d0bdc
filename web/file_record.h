#pragma once
// A file's values as the site keeps them from the walk until its area's pages are
// made (once the area's last file has come, since a page's pager names the last page):
// a record of bytes, so that an area's files can wait in a row spool (row_spool.h),
// in memory or in a scratch file, and be read back as they were.
//
// Record: the name, the description, the uploader and the directory, each as a 32-bit
// length and its bytes, then the packed date (32 bits), the size, the downloads and
// the upload time (64 bits each), and whether the file is new (one byte); numbers least
// significant byte first on every machine (byte_order.h), since the area's state is a
// digest of its records' bytes and the pages keep it.
#include <cstdint>
#include <string>
#include <string_view>

#include "lists/area_walk.h"

namespace web {

/// What a record gives back: the values, their texts viewing the record's bytes.
struct FileRecord {
  FileBlockValues values;  // name, whole_name, description and whole_description alike
  bool newer = false;
};

/// Appends the record of `values` (the whole name, description and downloads where
/// the walk gave them) to `out`.
void append_file_record(std::string& out, const FileBlockValues& values, bool newer);
/// The size of that record, and the record itself written at `out` (of that size).
std::size_t file_record_size(const FileBlockValues& values);
void write_file_record(char* out, const FileBlockValues& values, bool newer);

/// Reads the records of a stream of bytes given in pieces of any size.
class FileRecordReader {
 public:
  /// Takes the next piece; calls `each(record)` for every record it completes.
  template <typename Each>
  void feed(std::string_view piece, Each&& each);
  /// True when no record was left incomplete.
  bool done() const { return pending_.empty(); }

 private:
  /// The length of the record at the start of `bytes`, or 0 when it is not all there.
  static std::size_t record_size(std::string_view bytes);
  /// How many bytes the record at the start of `bytes` has at least, as far as they
  /// tell (more than they are while the record is not all there).
  static std::size_t wanted(std::string_view bytes);
  static FileRecord parse(std::string_view record);
  std::string pending_;  // the start of a record whose rest has not come
};

// --- implementation ---

template <typename Each>
void FileRecordReader::feed(std::string_view piece, Each&& each) {
  // A record begun in an earlier piece: its bytes, as far as they are known to be wanted.
  while (!pending_.empty() && !piece.empty()) {
    const std::size_t take = std::min(wanted(pending_) - pending_.size(), piece.size());
    pending_.append(piece.substr(0, take));
    piece.remove_prefix(take);
    if (record_size(pending_) != 0) {
      each(parse(pending_));
      pending_.clear();
    }
  }
  while (!piece.empty()) {
    const std::size_t size = record_size(piece);
    if (size == 0) {
      pending_.assign(piece);
      return;
    }
    each(parse(piece.substr(0, size)));
    piece.remove_prefix(size);
  }
}

}  // namespace web
