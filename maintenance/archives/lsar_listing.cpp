/*
 * Parses the JSON listing of lsar in one forward pass, without building a tree. parse_lsar_listing
 * reads the outer object and hands the contents array to read_contents, which has read_member fill
 * one member at a time. They share one JsonReader, whose position only moves forward, so each
 * value must be consumed or skipped before the next key. The first false travels up through all of
 * them and ends the parse, and the listing keeps what was stored until then.
 */
#include "maintenance/archives/lsar_listing.h"

#include <cstdint>

#include "maintenance/common/calendar.h"

namespace {

// lsar nests a few levels; deeper nesting is not its output.
constexpr int kDeepestNesting = 32;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// The number of the digits text[at, at + count).
int number_at(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
  return value;
}

/// lsar's time text "YYYY-MM-DD HH:MM:SS +ZZZZ", when it has that form.
std::optional<ListedTime> time_of(std::string_view text) {
  constexpr std::string_view kForm = "0000-00-00 00:00:00 +0000";
  if (text.size() != kForm.size()) return std::nullopt;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    const bool digit_wanted = kForm[i] == '0';
    // Every '0' of the form demands a digit, and every other place demands a character that is not
    // one. The sign place is let through here and checked after the loop.
    if (digit_wanted != is_digit(text[i])) return std::nullopt;
    if (!digit_wanted && kForm[i] != '+' && text[i] != kForm[i]) return std::nullopt;
  }
  if (text[20] != '+' && text[20] != '-') return std::nullopt;
  ListedTime time;
  time.date = std::string(text.substr(0, 10));
  time.hour = number_at(text, 11, 2);
  time.minute = number_at(text, 14, 2);
  time.second = number_at(text, 17, 2);
  // The sign applies to hours and minutes together: "+1300" gives 780 and "-0330" gives -210.
  time.offset_minutes = (number_at(text, 21, 2) * 60 + number_at(text, 23, 2)) * (text[20] == '-' ? -1 : 1);
  return time;
}

// The lead byte tells the length and each further byte carries six bits: U+00E9 becomes C3 A9.
void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

/// A reader of the JSON subset lsar writes; every function returns false at a fault or
/// at the end of a cut text, and the caller keeps what it had completed.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  bool at_end() {
    skip_blanks();
    return position_ >= text_.size();
  }

  // Moves on only when the character is there, so a caller can try '}' or ',' and then something
  // else. Blanks before it are consumed either way.
  bool take(char c) {
    skip_blanks();
    if (position_ >= text_.size() || text_[position_] != c) return false;
    ++position_;
    return true;
  }

  bool peek(char c) {
    skip_blanks();
    return position_ < text_.size() && text_[position_] == c;
  }

  // On false, `out` may hold the part read before the text ended.
  bool string(std::string& out) {
    out.clear();
    if (!take('"')) return false;
    while (position_ < text_.size()) {
      const char c = text_[position_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (position_ >= text_.size()) return false;
      const char escaped = text_[position_++];
      switch (escaped) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          std::uint32_t code = 0;
          if (!hex4(code)) return false;
          // Characters above U+FFFF come as two escapes, which must be joined before encoding:
          // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
          if (code >= 0xD800 && code < 0xDC00 && position_ + 1 < text_.size() && text_[position_] == '\\' &&
              text_[position_ + 1] == 'u') {
            position_ += 2;
            std::uint32_t low = 0;
            if (!hex4(low)) return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, code);
          break;
        }
        default: out += escaped; break;  // \" \\ \/
      }
    }
    return false;
  }

  /// A number, true or false as an integer (fractions are cut); null as 0.
  bool integer(long long& out) {
    skip_blanks();
    if (literal("true")) return out = 1, true;
    if (literal("false") || literal("null")) return out = 0, true;
    const std::size_t start = position_;
    bool negative = false;
    if (position_ < text_.size() && text_[position_] == '-') negative = true, ++position_;
    long long value = 0;
    while (position_ < text_.size() && is_digit(text_[position_])) {
      // Digits that come once the value has reached 2^58 are passed over without being counted, so
      // the multiplication cannot overflow.
      if (value < (1LL << 58)) value = value * 10 + (text_[position_] - '0');
      ++position_;
    }
    // Fraction and exponent are consumed but have no effect: 1.9e3 gives 1.
    while (position_ < text_.size() && (is_digit(text_[position_]) || text_[position_] == '.' ||
                                        text_[position_] == 'e' || text_[position_] == 'E' ||
                                        text_[position_] == '+' || text_[position_] == '-')) {
      ++position_;
    }
    // A number that the cut text ends inside is not complete.
    if (position_ == start || position_ >= text_.size()) return false;
    out = negative ? -value : value;
    return true;
  }

  /// Any value, passed over.
  bool skip_value(int depth = 0) {
    // The limit bounds the recursion, so deeply nested input ends the parse and does not exhaust
    // the stack.
    if (depth > kDeepestNesting) return false;
    skip_blanks();
    if (position_ >= text_.size()) return false;
    const char c = text_[position_];
    if (c == '"') {
      std::string ignored;
      return string(ignored);
    }
    if (c == '{' || c == '[') {
      const char close = c == '{' ? '}' : ']';
      ++position_;
      // An empty object or array must be caught first, because the loop expects at least one
      // value. For the same reason a comma before the closing bracket is a fault.
      if (take(close)) return true;
      do {
        if (c == '{') {
          std::string key;
          if (!string(key) || !take(':')) return false;
        }
        if (!skip_value(depth + 1)) return false;
      } while (take(','));
      return take(close);
    }
    long long ignored = 0;
    return integer(ignored);
  }

 private:
  void skip_blanks() {
    while (position_ < text_.size() &&
           (text_[position_] == ' ' || text_[position_] == '\n' || text_[position_] == '\r' ||
            text_[position_] == '\t')) {
      ++position_;
    }
  }

  bool literal(std::string_view word) {
    // On a mismatch the position stays where it was, so integer() can try the next word or a
    // number.
    if (text_.substr(position_, word.size()) != word) return false;
    position_ += word.size();
    return true;
  }

  bool hex4(std::uint32_t& code) {
    if (position_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[position_++];
      code <<= 4;
      if (is_digit(h)) code |= static_cast<std::uint32_t>(h - '0');
      else if (h >= 'a' && h <= 'f') code |= static_cast<std::uint32_t>(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') code |= static_cast<std::uint32_t>(h - 'A' + 10);
      else return false;
    }
    return true;
  }

  std::string_view text_;
  // Never beyond the end of the text, since each step forward is checked first; substr in
  // literal() would throw otherwise.
  std::size_t position_ = 0;
};

/// The member's field for `key` when it tells how the member's time was stored.
std::optional<long long>* time_storage_field(ListedMember& member, std::string_view key) {
  if (key == "ARJOS") return &member.arj_os;
  if (key == "LHAHeaderLevel") return &member.lha_level;
  if (key == "LHAOS") return &member.lha_os;
  if (key == "ZipLocalDate") return &member.zip_dos_time;
  return nullptr;
}

/// One object of "lsarContents".
bool read_member(JsonReader& json, ListedMember& member) {
  if (!json.take('{')) return false;
  if (json.take('}')) return true;
  std::string key;
  std::string text;
  do {
    if (!json.string(key) || !json.take(':')) return false;
    long long number = 0;
    if (key == "XADFileName") {
      if (!json.string(member.name)) return false;
    } else if (key == "XADIndex") {
      if (!json.integer(number)) return false;
      member.index = number < 0 ? 0 : static_cast<std::size_t>(number);
    } else if (key == "XADFileSize") {
      if (!json.integer(number)) return false;
      // A negative size leaves the field empty, as if it had not been listed.
      if (number >= 0) member.size = number;
    } else if (key == "XADIsDirectory" || key == "XADIsLink" || key == "XADIsResourceFork") {
      if (!json.integer(number)) return false;
      // The flag is only ever cleared, so these three keys may come in any order and one that is
      // set is enough.
      if (number != 0) member.regular = false;
    } else if (key == "XADLastModificationDate") {
      if (!json.string(text)) return false;
      // A time of another form leaves the field empty and does not fail the member.
      member.modified = time_of(text);
    } else if (std::optional<long long>* field = time_storage_field(member, key)) {
      if (!json.integer(number)) return false;
      *field = number;
    } else if (!json.skip_value()) {
      return false;
    }
  } while (json.take(','));
  return json.take('}');
}

bool read_contents(JsonReader& json, LsarListing& listing) {
  if (!json.take('[')) return false;
  if (json.take(']')) return true;
  do {
    ListedMember member;
    // A member cut off in the middle is dropped here, while those pushed before it stay in the
    // listing.
    if (!read_member(json, member)) return false;
    listing.members.push_back(std::move(member));
  } while (json.take(','));
  return json.take(']');
}

}  // namespace

std::int64_t ListedTime::moment() const {
  // The offset is east of UTC and so is subtracted: 2001-03-05 00:30 at +1300 is 2001-03-04 11:30
  // in UTC.
  return utc_moment(date, hour, minute, second) - std::int64_t{offset_minutes} * 60;
}

LsarListing parse_lsar_listing(std::string_view text) {
  LsarListing listing;
  JsonReader json(text);
  if (!json.take('{')) return listing;
  if (json.take('}')) {
    listing.complete = true;
    return listing;
  }
  std::string key;
  do {
    if (!json.string(key) || !json.take(':')) return listing;
    if (key == "lsarContents") {
      // Set before the array is read, so that a listing cut inside it still counts as recognised.
      listing.recognised = true;
      if (!read_contents(json, listing)) return listing;
    } else if (key == "lsarFormatName") {
      if (!json.string(listing.format)) return listing;
      listing.recognised = true;
    } else if (key == "lsarError") {
      if (!json.integer(listing.error)) return listing;
    } else if (!json.skip_value()) {
      return listing;
    }
  } while (json.take(','));
  // True only when the closing brace of the outer object was reached; each earlier return on a
  // fault leaves it false.
  listing.complete = json.take('}');
  return listing;
}
