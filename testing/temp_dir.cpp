/*
 * Makes throwaway directories and files on disk for tests and reads them back. A TempDir owns its
 * directory from constructor to destructor, TempFile puts one file in a TempDir of its own, and
 * both write through write_file. Failures while setting up throw; those while cleaning up are
 * dropped.
 */
#include "testing/temp_dir.h"

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace test_files {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in this buffer, so afterwards
  // it holds the real name.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/zentrova-test-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary directory");
  path_ = pattern;
}

TempDir::~TempDir() {
  namespace fs = std::filesystem;
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // Each directory gets its permissions before the increment that descends into it, or one without
  // read permission could not be entered. Symlinks are left out because the change would reach
  // their targets, perhaps outside the tree.
  for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
       it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void TempDir::make_dir(const std::string& relative) const { std::filesystem::create_directories(*this / relative); }

void TempDir::make_file(const std::string& relative, std::string_view bytes) const { write_file(*this / relative, bytes); }

TempFile::TempFile(const std::string& name, std::string_view bytes) : path_(dir_ / name) { write_file(path_, bytes); }

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so that a late write error shows in the check below.
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::set<std::string> entries_of(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

}  // namespace test_files
