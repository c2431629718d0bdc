// Runs a fuzz target's entry point once for every file in the directories (or files)
// named on the command line, without libFuzzer: so that the seeds and every input a
// fuzzer once found are checked by the ordinary test builds too (also under the
// sanitizers). A broken invariant aborts the process, which fails the test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void run_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path place = argv[i];
    if (!std::filesystem::exists(place)) continue;  // a target without regressions yet
    if (std::filesystem::is_directory(place)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(place)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      std::sort(files.begin(), files.end());
      for (const auto& file : files) {
        run_file(file);
        ++count;
      }
    } else {
      run_file(place);
      ++count;
    }
  }
  std::printf("%zu inputs checked\n", count);
  return count > 0 ? 0 : 1;
}
