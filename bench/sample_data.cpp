/*
 * Generates the contents of a file base from one 64-bit seed. Random supplies the numbers, pick
 * and append_words turn them into words, and the exported functions build names, descriptions,
 * sizes and counts from those. The generator's state is all that carries over between calls, so
 * the same seed needs the same order of calls to give the same data. Adding, dropping or
 * reordering a draw, or editing a word table, changes the output.
 */
#include "bench/sample_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace bench {
namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// k must be from 1 to 63, since a shift by 64 is undefined; the calls here use 7 and 45.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

// The size has to match the number of words: too many fail to compile, but too few leave empty
// entries that pick could return.
constexpr std::array<std::string_view, 96> kWords = {
    "the",      "a",        "and",      "for",      "with",     "of",       "to",       "in",
    "DOS",      "OS/2",     "Windows",  "utility",  "program",  "version",  "new",      "fast",
    "small",    "tool",     "file",     "files",    "disk",     "text",     "editor",   "viewer",
    "archive",  "ZIP",      "ARJ",      "LZH",      "packer",   "BBS",      "door",     "game",
    "games",    "shareware","freeware", "source",   "included", "C",        "Pascal",   "assembler",
    "batch",    "menu",     "system",   "memory",   "manager",  "printer",  "driver",   "mouse",
    "modem",    "terminal", "FidoNet",  "mailer",   "tosser",   "nodelist", "sysop",    "caller",
    "upload",   "download", "list",     "lists",    "directory","sort",     "search",   "replace",
    "compare",  "backup",   "restore",  "virus",    "scanner",  "clock",    "calendar", "date",
    "time",     "graphics", "sound",    "music",    "player",   "demo",     "registered","update",
    "fixes",    "bugs",     "support",  "network",  "multitasking","keyboard","screen", "colour",
    "ANSI",     "help",     "manual",   "examples", "beginners","complete", "release",  "-",
};

constexpr std::array<std::string_view, 24> kFirstNames = {
    "John", "Mary", "Peter", "Linda", "Mike", "Susan", "Frank", "Karen", "Tom", "Nancy", "Bob", "Lisa",
    "Dave", "Anna", "Chris", "Julia", "Paul", "Sarah", "Mark", "Ellen", "Steve", "Ruth", "Gary", "Ann"};
constexpr std::array<std::string_view, 24> kLastNames = {
    "Smith", "Miller", "Jones", "Brown", "Wilson", "Taylor", "Clark", "Hall", "Young", "King", "Wright", "Scott",
    "Green", "Baker", "Adams", "Nelson", "Hill", "Campbell", "Mitchell", "Roberts", "Carter", "Turner", "Parker",
    "Evans"};

constexpr std::array<std::string_view, 12> kDosExtensions = {"ZIP", "ARJ", "LZH", "EXE", "TXT", "RAR",
                                                              "ZOO", "DOC", "GIF", "COM", "BAT", "PAK"};
constexpr std::array<std::string_view, 8> kLongExtensions = {"zip", "tar.gz", "7z", "txt",
                                                             "pdf", "iso", "tar.bz2", "exe"};

template <std::size_t N>
std::string_view pick(Random& random, const std::array<std::string_view, N>& items) {
  return items[static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(N) - 1))];
}

/// Appends words until `text` holds at least `length` characters (cut at `length`).
void append_words(Random& random, std::string& text, std::size_t length) {
  while (text.size() < length) {
    if (!text.empty() && text.back() != '\n') text += ' ';
    text += pick(random, kWords);
  }
  // The last word may run past length and is cut: for 12, "small utility" becomes "small utilit".
  // Trimming a blank left at the cut can make the text shorter still.
  text.resize(length);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
}

}  // namespace

Random::Random(std::uint64_t seed) {
  // Four successive splitmix64 outputs differ from one another, so even seed 0 cannot give an
  // all-zero state, which the generator would never leave.
  for (auto& word : state_) word = splitmix64(seed);
}

std::uint64_t Random::next() {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

std::int64_t Random::between(std::int64_t low, std::int64_t high) {
  // low must not exceed high. The added 1 makes the upper bound reachable: 8 to 35 spans 28
  // values.
  const auto span = static_cast<std::uint64_t>(high - low) + 1;
  return low + static_cast<std::int64_t>(next() % span);
}

// The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and never 1.
double Random::unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

std::string file_name(Random& random, std::uint64_t serial, int length) {
  // The stem starts with the serial in base 36, four digits (five and more beyond
  // 36^4), so no two serials give names equal ignoring case.
  std::string serial_digits;
  // Serial 35 gives 000Z and 36 gives 0010; the test on the size pads with zeros up to four
  // digits, also for serial 0.
  for (std::uint64_t rest = serial; rest > 0 || serial_digits.size() < 4; rest /= 36) {
    serial_digits.insert(serial_digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[rest % 36]);
  }
  const bool dos_style = length <= 12 && random.chance(0.8);
  std::string extension{dos_style ? pick(random, kDosExtensions) : pick(random, kLongExtensions)};
  // A long extension may leave too little room: at length 8, tar.bz2 needs 7 + 1 + 4 = 12, so a
  // three-letter one is taken, which needs just 8.
  if (static_cast<std::size_t>(length) < extension.size() + 1 + serial_digits.size()) {
    extension = pick(random, kDosExtensions);
  }
  static constexpr std::string_view kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  static constexpr std::string_view kLower = "abcdefghijklmnopqrstuvwxyz-_";
  std::string stem = serial_digits;
  if (!dos_style) {
    for (char& c : stem) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  const std::string_view letters = dos_style ? kUpper : kLower;
  // The max keeps the serial whole when it has outgrown its room, and the name is then longer than
  // length: serial 36^4 at length 8 gives nine characters.
  const auto stem_length =
      std::max(stem.size(), static_cast<std::size_t>(length) - extension.size() - 1);
  while (stem.size() < stem_length) {
    stem += letters[static_cast<std::size_t>(random.between(0, static_cast<std::int64_t>(letters.size()) - 1))];
  }
  return stem + "." + extension;
}

std::string description(Random& random) {
  std::string text;
  // One draw picks the kind: 5% empty, 45% one line, 35% a block and 15% a long text.
  const double kind = random.unit();
  if (kind < 0.05) return text;                      // no description at all
  if (kind < 0.50) {                                 // one FILES.BBS line
    append_words(random, text, static_cast<std::size_t>(random.between(12, 60)));
  } else if (kind < 0.85) {                          // a FILE_ID.DIZ block
    const auto lines = random.between(2, 10);
    for (std::int64_t i = 0; i < lines; ++i) {
      std::string line;
      append_words(random, line, static_cast<std::size_t>(random.between(10, 45)));
      if (i > 0) text += '\n';
      text += line;
    }
  } else {                                           // a long text
    const auto length = static_cast<std::size_t>(random.between(200, 1000));
    while (text.size() < length) {
      if (!text.empty()) text += random.chance(0.1) ? '\n' : ' ';
      text += pick(random, kWords);
    }
    text.resize(length);
  }
  return text;
}

std::int64_t file_size(Random& random) {
  // The exponent, not the size, is uniform, so each power of ten in the range is equally likely; a
  // draw of 0.5 gives 10^5.9, about 794 KB.
  const double exponent = 2.0 + random.unit() * 7.8;  // 100 bytes to 6 GB
  return static_cast<std::int64_t>(std::pow(10.0, exponent));
}

std::string uploader_name(Random& random) {
  std::string name{pick(random, kFirstNames)};
  name += ' ';
  name += pick(random, kLastNames);
  return name;
}

std::int64_t download_count(Random& random) {
  // Logarithmic as well: draws of 0 and 0.5 give 0 and 69, and the result stays below 5000.
  return static_cast<std::int64_t>(std::exp(random.unit() * std::log(5000.0))) - 1;
}

std::string utc_date(std::int64_t seconds) {
  const auto time = static_cast<std::time_t>(seconds);
  std::tm parts{};
  gmtime_r(&time, &parts);
  char text[40];
  // tm_year counts from 1900 and tm_mon from 0; second 0 gives 1970-01-01.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday);
  return text;
}

}  // namespace bench
