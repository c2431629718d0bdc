#pragma once
// Deterministic sample data for the benchmark: names, descriptions, sizes and dates
// that look like the contents of a board's file base. Everything comes from one
// seeded generator with its own arithmetic (no <random> distributions, whose results
// differ between standard libraries), so a seed gives the same data everywhere.
#include <cstdint>
#include <string>

namespace bench {

/// xoshiro256** seeded through splitmix64.
class Random {
 public:
  explicit Random(std::uint64_t seed);
  std::uint64_t next();
  /// Uniform in [low, high], both included.
  std::int64_t between(std::int64_t low, std::int64_t high);
  /// Uniform in [0, 1).
  double unit();
  /// True with the given probability.
  bool chance(double probability) { return unit() < probability; }

 private:
  std::uint64_t state_[4];
};

/// A file name of `length` characters (8 to 35): a stem, a dot and an extension, in
/// the mixed styles boards hold (DOS 8.3 in capitals, long lower-case names with
/// versions). `serial` is built into the stem so that names are unique ignoring case.
std::string file_name(Random& random, std::uint64_t serial, int length);

/// A description as FILES.BBS and FILE_ID.DIZ give them: empty, one line, a DIZ block
/// of up to ten lines of at most 45 characters, or a long text of up to 1000
/// characters with the odd line feed.
std::string description(Random& random);

/// A size in bytes, spread logarithmically from a few bytes to several GiB.
std::int64_t file_size(Random& random);

/// A handle of a caller who uploads files.
std::string uploader_name(Random& random);

/// A download count, most small and a few large.
std::int64_t download_count(Random& random);

/// 'YYYY-MM-DD' of the UTC day of `seconds` since 1970.
std::string utc_date(std::int64_t seconds);

}  // namespace bench
