#pragma once
// Temporary directories and whole files for the tests of both programs.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

namespace test_files {

/// A fresh directory under the system's temporary directory ($TMPDIR, else /tmp),
/// removed with everything in it when the object goes; directories in it that a test
/// made read-only are made writable again for that.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  /// The path of `relative` in the directory.
  std::string operator/(std::string_view relative) const { return path_ + "/" + std::string(relative); }

  /// Makes the directory `relative` (and those above it) in the directory.
  void make_dir(const std::string& relative) const;
  /// Makes the file `relative` in the directory with the given bytes.
  void make_file(const std::string& relative, std::string_view bytes = "") const;

 private:
  std::string path_;
};

/// A file with the given bytes, named `name`, in a fresh directory of its own.
class TempFile {
 public:
  TempFile(const std::string& name, std::string_view bytes);
  const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
};

/// The bytes of the file at `path`; "" when it cannot be read.
std::string read_file(const std::filesystem::path& path);
/// Writes `bytes` as the whole file at `path`; throws when that fails.
void write_file(const std::filesystem::path& path, std::string_view bytes);
/// The names in a directory, hidden ones included.
std::set<std::string> entries_of(const std::filesystem::path& directory);

}  // namespace test_files
