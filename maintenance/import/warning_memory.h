#pragma once
// What an import remembers of its warnings, so that an import run again (by cron,
// every hour) with --quiet says only what is new: a warning whose cause was told by the
// last import of the same directories into the same area is not told again.
//   - A warning's cause is its line, with the line numbers of description files left
//     out (an entry that moves down its FILES.BBS is the same entry), and whatever the
//     caller adds to it (an archive's size and time: the same name may be a new archive).
//   - The causes are kept as hashes (text_hash.h) in the base's import_warnings, and
//     replaced by those of each import that is stored; a failed import changes nothing.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class WarningMemory {
 public:
  /// `told`: the causes of the last import; `quiet`: those are not told again.
  WarningMemory(std::span<const std::int64_t> told, bool quiet);

  /// Notes a warning of this cause; whether it is to be shown.
  bool tell(std::string_view cause);

  /// The causes of this import's warnings, each once, in the order first told.
  const std::vector<std::int64_t>& causes() const { return causes_; }

 private:
  std::unordered_set<std::int64_t> told_before_;
  std::unordered_set<std::int64_t> told_now_;
  std::vector<std::int64_t> causes_;
  bool quiet_;
};

/// The cause without the line numbers that follow a path (":12:" becomes "::").
std::string cause_without_line_numbers(std::string_view cause);

/// Which import of an area this is: a hash of its directories, in order, and how it
/// walks them.
std::int64_t import_run_key(const std::vector<std::string>& directories, bool recursive);
