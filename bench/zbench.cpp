// zbench: the tools of the benchmark that bench/run.sh drives.
//   zbench base DIR FILES [SEED] [NEWDAYS] [NOW] [AREAFILES]
//                                            a board with a file base of FILES files,
//                                            AREAFILES an area (default 1000)
//   zbench import-dir DIR FILES [SEED]       a directory with FILES files and a FILES.BBS
//   zbench time [--cwd DIR] [--stdout FILE] -- PROGRAM ARG...
//   zbench read-floor BASE AREAS             the listed rows read as the lists read them
//   zbench write-floor FILE BYTES            a file of BYTES written as a list is
// Data depend on the seed and on the time only: the new files are the ones of the last
// NEWDAYS days before NOW (seconds since 1970; default the current time), which
// bench/run.sh sets to the time of its run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "bench/floors.h"
#include "bench/make_base.h"
#include "bench/make_import_dir.h"
#include "bench/measure.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: zbench base DIR FILES [SEED] [NEWDAYS] [NOW] [AREAFILES]\n"
               "       zbench import-dir DIR FILES [SEED]\n"
               "       zbench time [--cwd DIR] [--stdout FILE] -- PROGRAM ARG...\n"
               "       zbench read-floor BASE AREAS\n"
               "       zbench write-floor FILE BYTES\n");
  return 2;
}

bool read_count(const char* text, long long& value) {
  char* end = nullptr;
  value = std::strtoll(text, &end, 10);
  return end != text && *end == '\0' && value >= 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "time") return bench::measure(argc - 2, argv + 2);
  if (command == "read-floor") return bench::read_floor(argc - 2, argv + 2);
  if (command == "write-floor") return bench::write_floor(argc - 2, argv + 2);
  long long files = 0;
  long long seed = 1;
  long long new_days = 30;
  long long now_given = 0;
  long long area_files = 1000;
  if (argc < 4 || argc > 8 || !read_count(argv[3], files) || (argc > 4 && !read_count(argv[4], seed)) ||
      (argc > 5 && !read_count(argv[5], new_days)) || (argc > 6 && !read_count(argv[6], now_given)) ||
      (argc > 7 && (!read_count(argv[7], area_files) || area_files < 1))) {
    return usage();
  }
  const auto now = argc > 6 ? static_cast<std::int64_t>(now_given) : static_cast<std::int64_t>(std::time(nullptr));
  if (command == "base") {
    bench::BaseOptions options;
    options.directory = argv[2];
    options.files = files;
    options.seed = static_cast<std::uint64_t>(seed);
    options.new_days = static_cast<std::int32_t>(new_days);
    options.now = now;
    options.files_per_area = area_files;
    return bench::make_base(options);
  }
  if (command == "import-dir" && argc <= 5) {
    return bench::make_import_dir(argv[2], files, static_cast<std::uint64_t>(seed), now);
  }
  return usage();
}
