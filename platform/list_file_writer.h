#pragma once
// Writes a text file that callers download: every line feed of write() becomes CR LF
// (reserve() takes text that has its CR LF already), and the new file replaces the old
// one only when it is complete. It is written beside the old one (an unnamed temporary
// where the file system allows it, so that even a killed process leaves nothing
// behind) and put in place by an atomic rename on commit(). Until then, and when
// anything fails, the previous file stays untouched and no temporary remains: a write
// that fails gives up the new file at once, so that a full disk has its room back
// right away. The same writer makes a list's ZIP copy, whose bytes go in as they are.
#include <cstddef>
#include <cstdint>
#include <functional>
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

  /// Appends bytes as they are, with no line-end conversion (a binary file).
  void write_bytes(std::string_view bytes);
  /// Replaces bytes already written, from `offset` on (a header whose values are
  /// known only at the end); the buffer is flushed first.
  void write_at(std::uint64_t offset, std::string_view bytes);

  /// From now on every byte of the file is also handed to `copy` as the kernel takes
  /// it, in order, on the writing thread; a copy that returns false fails the writer.
  using Copy = std::function<bool(std::string_view bytes)>;
  void copy_to(Copy copy);

  /// True once a write has failed (the file cannot be committed then).
  bool failed() const;
  /// Flushes, syncs and renames the new file into place. False on any failure, in
  /// which case the new file is discarded and the old one stays.
  bool commit();
  /// commit() in two steps, so that files that belong together (a list and its ZIP
  /// copy) are all on disk before the first of them is put in place: prepare()
  /// flushes, syncs and closes the new file, which then only waits for its rename;
  /// put_in_place() renames it. Either discards the new file when it fails.
  bool prepare();
  bool put_in_place();

 private:
  struct Impl;
  explicit ListFileWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
