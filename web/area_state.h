#pragma once
// An area's state: a digest of everything that its pages and their search indexes are
// made of (its files' values and which of them are new, the newest upload as shown,
// the pages' own markup and the settings that shape them). The first page of an area
// ends with it, in a comment just before </body>, so that a later run that finds the
// same state there keeps the area's pages and indexes as they are, without making
// them again (an area whose files did not change costs its reading only).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web {

/// The comment's bytes at the end of a page: "<!-- state " + 32 hex digits + " -->\n"
/// and then the page's "</body>\n</html>\n".
inline constexpr std::size_t kStateTailSize = 11 + 32 + 5 + 16;

class AreaState {
 public:
  void add(std::string_view bytes);
  void add_number(std::uint64_t value);
  /// The digest as 32 hex digits.
  std::string hex() const;

 private:
  std::uint64_t first_ = 0x9E3779B97F4A7C15ull;
  std::uint64_t second_ = 0xC2B2AE3D27D4EB4Full;
  std::uint64_t length_ = 0;
};

/// The comment that carries the state `hex`, as it stands before "</body>".
std::string state_comment(const std::string& hex);

/// The state that a page's last kStateTailSize bytes carry; none when they carry none.
std::optional<std::string> state_in_tail(std::string_view tail);

}  // namespace web
