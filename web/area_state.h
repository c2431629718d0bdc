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
  AreaState();
  /// Adds bytes that are one piece: its length counts, so that pieces that end in
  /// other places give other states.
  void add(std::string_view bytes);
  /// Adds bytes that go on a stream that tells its own pieces apart (the files'
  /// records, each of which says how long it is): however the stream is cut into
  /// calls, the state is the same.
  void add_stream(std::string_view bytes);
  void add_number(std::uint64_t value);
  /// The digest as 32 hex digits.
  std::string hex() const;

 private:
  void stripe(const char* p);

  std::uint64_t lanes_[4];
  char pending_[32];             // the stream's bytes after its last whole stripe
  std::size_t pending_size_ = 0;
  std::uint64_t length_ = 0;     // of the stream
};

/// The comment that carries the state `hex`, as it stands before "</body>".
std::string state_comment(const std::string& hex);

/// The state that a page's last kStateTailSize bytes carry; none when they carry none.
std::optional<std::string> state_in_tail(std::string_view tail);

}  // namespace web
