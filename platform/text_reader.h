#pragma once
// Reads a text file the way the board's system does: every carriage return (byte 13)
// is dropped, and a Ctrl-Z (byte 26) ends the file. A read error ends it too.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class TextReader {
 public:
  /// Why open() gave no reader.
  enum class OpenFailure {
    missing,          // no such file (or a directory on its path is missing)
    not_permitted,    // the file or a directory on its path may not be read
    not_a_text_file,  // a directory, a device or a socket
    refused_link,     // a symbolic link on the way that the link rule does not follow
    other,            // any other error of the system
  };

  /// Opens the file that `path` names after path translation (resolve_path), walked
  /// by the link rule (safe_path_walk.h): a symbolic link of anyone but the run's user
  /// and root is not followed, and the file is then one that cannot be opened.
  /// Empty when it cannot be opened for reading or names a directory.
  static std::optional<TextReader> open(std::string_view path);
  /// The same, and when it gives no reader, the reason in `*failure` (if not null).
  static std::optional<TextReader> open(std::string_view path, OpenFailure* failure);
  /// A reader over bytes held in memory (for tests and in-memory parsing).
  static TextReader from_bytes(std::string bytes);

  TextReader(TextReader&&) noexcept;
  TextReader& operator=(TextReader&&) noexcept;
  ~TextReader();

  /// The next character (0 to 255), or -1 at the end of the text.
  int get();

  /// True when the reader reads a regular file (or bytes in memory); false for a FIFO,
  /// whose text is whatever its writer sends, and nothing at all without one.
  bool is_regular_file() const;

  /// The line, counted from 1, on which the next character stands: one more than the
  /// line feeds that get() has handed out.
  std::size_t line_number() const;
  /// True before the first character and right after a line feed.
  bool at_line_start() const;

 private:
  struct Impl;
  explicit TextReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
