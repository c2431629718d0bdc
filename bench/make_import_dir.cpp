/*
 * Replaces a directory with small files and a list describing them, all drawn from one seeded
 * generator. Each file is written at once, while its entry is collected in memory. FILES.BBS is
 * written last, after every file has succeeded, and a failed write ends the run with status 1.
 */
#include "bench/make_import_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/sample_data.h"

namespace bench {

int make_import_dir(const std::string& directory, std::int64_t files, std::uint64_t seed, std::int64_t now) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::remove_all(directory, error);
  fs::create_directories(directory);
  Random random(seed);
  std::string listing;
  const std::string content(100, 'x');
  for (std::int64_t i = 0; i < files; ++i) {
    const std::string name = file_name(random, static_cast<std::uint64_t>(i), static_cast<int>(random.between(8, 35)));
    const std::string path = directory + "/" + name;
    // O_EXCL turns a name that comes up twice into an error instead of overwriting the earlier
    // file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      std::perror(path.c_str());
      return 1;
    }
    const auto length = static_cast<std::size_t>(random.between(0, 99));
    // Access time first, then modification time. They are set after the write, which would
    // otherwise move the modification time to the present.
    const timespec times[2] = {{static_cast<time_t>(now), 0},
                               {static_cast<time_t>(random.between(now - 40 * 365 * 86400LL, now - 86400)), 0}};
    const bool ok = ::write(fd, content.data(), length) == static_cast<ssize_t>(length) && ::futimens(fd, times) == 0;
    ::close(fd);
    if (!ok) {
      std::perror(path.c_str());
      return 1;
    }
    listing += name;
    listing += ' ';
    // Every entry has a text: a file without one would be looked into as an archive,
    // and these tiny files are none.
    std::string text = description(random);
    if (text.empty()) text = "No description.";
    // A line feed opens a continuation line: the lines "one" and "two" become "one", CR LF,
    // "+two".
    for (const char c : text) {
      if (c == '\n') {
        listing += "\r\n+";
      } else {
        listing += c;
      }
    }
    listing += "\r\n";
  }
  const std::string bbs = directory + "/FILES.BBS";
  std::FILE* out = std::fopen(bbs.c_str(), "wb");
  // fclose is checked as well because the last buffered bytes are written there.
  if (out == nullptr || std::fwrite(listing.data(), 1, listing.size(), out) != listing.size() || std::fclose(out) != 0) {
    std::perror(bbs.c_str());
    return 1;
  }
  std::printf("import directory: %lld files and FILES.BBS (%zu bytes) in %s\n", static_cast<long long>(files),
              listing.size(), directory.c_str());
  return 0;
}

}  // namespace bench
