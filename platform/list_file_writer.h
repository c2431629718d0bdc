#pragma once
// Writes a text file that callers download: every line feed becomes CR LF, and the new
// file replaces the old one only when it is complete. It is written beside the old one
// (an unnamed temporary where the file system allows it, so that even a killed process
// leaves nothing behind) and put in place by an atomic rename on commit(). Until then,
// and when anything fails, the previous file stays untouched and no temporary remains.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class ListFileWriter {
 public:
  /// Prepares to replace the file that `path` names (after path translation).
  /// Empty when the new file cannot be created (missing or read-only directory, ...).
  static std::optional<ListFileWriter> create(std::string_view path);

  /// How the new file is held until commit(). `unnamed_where_possible` (the default)
  /// uses an unnamed temporary and falls back to a named one where the file system has
  /// none; `named` always uses a hidden named temporary beside the target, removed
  /// again unless committed.
  enum class TemporaryKind { unnamed_where_possible, named };
  static std::optional<ListFileWriter> create(std::string_view path, TemporaryKind kind);

  ListFileWriter(ListFileWriter&&) noexcept;
  ListFileWriter& operator=(ListFileWriter&&) noexcept;
  /// Discards the new file unless commit() succeeded.
  ~ListFileWriter();

  /// Appends text; each "\n" is written as "\r\n". Buffered; errors are remembered.
  void write(std::string_view text);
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
