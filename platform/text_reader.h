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
  /// Opens the file that `path` names after path translation (resolve_path).
  /// Empty when it cannot be opened for reading or names a directory.
  static std::optional<TextReader> open(std::string_view path);
  /// A reader over bytes held in memory (for tests and in-memory parsing).
  static TextReader from_bytes(std::string bytes);

  TextReader(TextReader&&) noexcept;
  TextReader& operator=(TextReader&&) noexcept;
  ~TextReader();

  /// The next character (0 to 255), or -1 at the end of the text.
  int get();

 private:
  struct Impl;
  explicit TextReader(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
