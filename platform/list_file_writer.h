#pragma once
// Writes a text file that callers download: every line feed of write() becomes CR LF
// (reserve() takes text that has its CR LF already), and the new file replaces the old
// one only when it is complete. It is written beside the old one (an unnamed temporary
// where the file system allows it, so that even a killed process leaves nothing
// behind) and put in place by an atomic rename on commit(). Until then, and when
// anything fails, the previous file stays untouched and no temporary remains: a write
// that fails gives up the new file at once, so that a full disk has its room back
// right away.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ListFileWriter {
 public:
  /// How the new file is held until commit(). `unnamed_where_possible` (the default)
  /// uses an unnamed temporary and falls back to a named one where the file system has
  /// none; `named` always uses a hidden named temporary beside the target, removed
  /// again unless committed.
  enum class TemporaryKind { unnamed_where_possible, named };

  /// Prepares to replace the file that `path` names (after path translation), as
  /// list_target.h finds it, or to create one where nothing is; a replaced file's
  /// permission bits (and its owner and group where the process may set them) are
  /// kept. Empty when the new file cannot be created (missing or read-only directory,
  /// ...), when something other than a regular file stands at the path (directory,
  /// device, FIFO, socket), when the path passes a link of another user, and when the
  /// file there is one of `keep` (host paths, empty ones ignored).
  static std::optional<ListFileWriter> create(std::string_view path, const std::vector<std::string>& keep = {},
                                              TemporaryKind kind = TemporaryKind::unnamed_where_possible);

  ListFileWriter(ListFileWriter&&) noexcept;
  ListFileWriter& operator=(ListFileWriter&&) noexcept;
  /// Discards the new file unless commit() succeeded.
  ~ListFileWriter();

  /// Appends text; each "\n" is written as "\r\n". Buffered; errors are remembered.
  void write(std::string_view text);

  /// The second way in, for text already in the file's own form: room for `size` bytes
  /// at the end of the output, into which the caller formats directly; the bytes are
  /// written as they are, with no line-end conversion, so the caller puts CR LF itself.
  /// advance() then takes the first `used` of them (at most `size`); the room is valid
  /// until then, and nothing else may be called in between. The file blocks of a list
  /// are made this way, so that each is formatted once, in place, instead of being
  /// built elsewhere, searched for line feeds and copied. Room larger than the buffer
  /// grows it (only for a text of unusual length). After a failure the room is still
  /// there; what is placed in it is dropped.
  char* reserve(std::size_t size);
  void advance(std::size_t used);

  /// True once a write has failed (the file cannot be committed then).
  bool failed() const;
  /// Flushes, syncs and renames the new file into place. False on any failure, in
  /// which case the new file is discarded and the old one stays.
  bool commit();

 private:
  struct Impl;
  explicit ListFileWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
