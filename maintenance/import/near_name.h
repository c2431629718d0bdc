#pragma once
// The name of a file of the directory that a FILES.BBS entry naming no file most
// likely meant: "ifp1s158.zip: no such file, skipped (did you mean ifp1p158.zip?)".
//   - Names are compared ignoring ASCII case, by how many bytes must be put in, taken
//     out, replaced or two neighbours swapped to make one of the other (each such step
//     counts 1).
//   - A name is near when that takes at most 1 step for a name of 3 to 7 bytes, at most
//     2 for a longer one; none for a shorter one. Of several, the one of the fewest
//     steps, then the first in byte order.
//   - The work is bounded: a directory of very many names beside a FILES.BBS of very
//     many entries that name no file gets suggestions for the entries until
//     kMostComparisons names have been compared, and none after.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class NearNames {
 public:
  static constexpr std::size_t kMostComparisons = 20'000'000;

  /// The names among which the near ones are sought.
  explicit NearNames(std::vector<std::string> names);

  /// The name near `name`, if there is one.
  std::optional<std::string> near(std::string_view name);

 private:
  std::vector<std::string> names_;  ///< in byte order
  std::vector<std::string> folded_;  ///< the same names upper-cased
  std::size_t comparisons_ = 0;
};

/// The steps that make `a` of `b` (both upper-cased), when they are at most `most`;
/// else more than `most`.
std::size_t name_distance(std::string_view a, std::string_view b, std::size_t most);
