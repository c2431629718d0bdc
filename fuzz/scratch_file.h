#pragma once
// For the parsers that read a file by its path: one scratch file per fuzzing process,
// overwritten with every input. It lies in a private directory under $TMPDIR (or
// /dev/shm, or /tmp), which is removed again when the process ends normally.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

class ScratchFile {
 public:
  ScratchFile() {
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || *base == '\0') base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/zentrova-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    directory_ = pattern;
    path_ = directory_ + "/input";
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile() {
    unlink(path_.c_str());
    rmdir(directory_.c_str());
  }

  /// Replaces the file's content with the input and gives its path.
  const std::string& write(const std::uint8_t* data, std::size_t size) {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
      std::perror("open scratch file");
      std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::write(fd, data + done, size - done);
      if (n <= 0) {
        std::perror("write scratch file");
        std::abort();
      }
      done += static_cast<std::size_t>(n);
    }
    close(fd);
    return path_;
  }

 private:
  std::string directory_;
  std::string path_;
};

/// The process's scratch file; a function-local static, since libFuzzer calls the
/// target once per input and creating a directory each time would dominate the run.
inline ScratchFile& scratch_file() {
  static ScratchFile file;
  return file;
}

}  // namespace fuzz
