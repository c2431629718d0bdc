#pragma once
// Test helper: a file with given bytes in a fresh directory of its own, removed with
// the directory when the helper goes out of scope.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

class TempFileForTest {
 public:
  TempFileForTest(const std::string& file_name, const std::string& bytes) {
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("zentrova_config_test_" + std::to_string(::getpid()) + "_" + std::to_string(next_id_++));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / file_name).string();
    std::ofstream out(path_, std::ios::binary);
    out << bytes;
  }
  ~TempFileForTest() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TempFileForTest(const TempFileForTest&) = delete;
  TempFileForTest& operator=(const TempFileForTest&) = delete;

  const std::string& path() const { return path_; }

 private:
  static inline int next_id_ = 0;
  std::filesystem::path dir_;
  std::string path_;
};
