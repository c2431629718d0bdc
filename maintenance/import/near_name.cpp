/*
 * Seeks a near name by counting the edit steps between the wanted name and the stored ones,
 * upper-cased. A distance above the limit is not worked out but given as limit + 1, which lets
 * name_distance stop early.
 */
#include "maintenance/import/near_name.h"

#include <algorithm>
#include <array>

#include "maintenance/common/byte_text.h"

namespace {

/// The most steps by which a name of `length` bytes is near another.
std::size_t most_steps(std::size_t length) { return length >= 8 ? 2 : length >= 3 ? 1 : 0; }

}  // namespace

std::size_t name_distance(std::string_view a, std::string_view b, std::size_t most) {
  const std::size_t over = most + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > most) return over;
  // Three rows of the table of distances between the prefixes of a and b: the one
  // before the one before, the one before, and the one being filled.
  std::array<std::vector<std::size_t>, 3> rows;
  for (auto& row : rows) row.assign(b.size() + 1, over);
  for (std::size_t j = 0; j <= b.size(); ++j) rows[1][j] = std::min(j, over);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Row i lives in rows[(i + 1) % 3], so row 0 is rows[1], filled above, and each new row
    // overwrites the oldest.
    std::vector<std::size_t>& row = rows[(i + 1) % 3];
    const std::vector<std::size_t>& above = rows[i % 3];
    const std::vector<std::size_t>& two_above = rows[(i + 2) % 3];
    row[0] = std::min(i, over);
    std::size_t best = row[0];
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t replace = above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      std::size_t steps = std::min({replace, above[j] + 1, row[j - 1] + 1});
      // For TOOL and TOLO at i = 4, j = 4 the last two bytes are crossed, so the cost is
      // two_above[2] + 1 = 1 instead of two replacements.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) steps = std::min(steps, two_above[j - 2] + 1);
      row[j] = std::min(steps, over);
      best = std::min(best, row[j]);
    }
    // A swap may still step over this row, but the cells above it are then at least most, so its
    // one step goes beyond most too.
    if (best > most) return over;  // every path through this row costs more
  }
  return rows[(a.size() + 1) % 3][b.size()];
}

NearNames::NearNames(std::vector<std::string> names) : names_(std::move(names)) {
  std::sort(names_.begin(), names_.end());
  folded_.reserve(names_.size());
  for (const std::string& name : names_) folded_.push_back(ascii_upper_case(name));
}

std::optional<std::string> NearNames::near(std::string_view name) {
  const std::string wanted = ascii_upper_case(name);
  const std::size_t most = most_steps(wanted.size());
  if (most == 0) return std::nullopt;
  std::optional<std::size_t> found;
  std::size_t found_steps = most + 1;
  for (std::size_t i = 0; i < folded_.size(); ++i) {
    const std::string& other = folded_[i];
    const std::size_t gap = other.size() > wanted.size() ? other.size() - wanted.size() : wanted.size() - other.size();
    if (gap > most) continue;
    // The count runs on across calls, and reaching the limit drops even a name already found.
    if (comparisons_ >= kMostComparisons) return std::nullopt;
    ++comparisons_;
    const std::size_t steps = name_distance(wanted, other, std::min(most, most_steps(other.size())));
    // Strictly fewer steps are needed, so among equals the first in byte order stays; 0 steps is
    // the same name.
    if (steps < found_steps && steps > 0) {
      found = i;
      found_steps = steps;
    }
  }
  if (!found) return std::nullopt;
  return names_[*found];
}
