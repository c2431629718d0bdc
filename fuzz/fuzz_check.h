#pragma once
// The check of a fuzz target: an invariant that does not hold is a finding. It prints
// what was expected and aborts, so that libFuzzer keeps the input as a crash.
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

/// Prints a text with every byte outside 32..126 as \xHH, for the report of a finding.
inline void dump(const char* label, std::string_view text) {
  std::fprintf(stderr, "%s (%zu bytes): \"", label, text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '"' && byte != '\\') {
      std::fputc(byte, stderr);
    } else {
      std::fprintf(stderr, "\\x%02x", byte);
    }
  }
  std::fputs("\"\n", stderr);
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
  do {                        \
    if (!(condition)) ::fuzz::fail(#condition, __FILE__, __LINE__); \
  } while (false)

/// Checks that two texts are equal and shows both when they are not.
#define FUZZ_CHECK_TEXT(actual, expected)                                    \
  do {                                                                       \
    if (std::string_view(actual) != std::string_view(expected)) {            \
      ::fuzz::dump("actual  ", actual);                                      \
      ::fuzz::dump("expected", expected);                                    \
      ::fuzz::fail(#actual " == " #expected, __FILE__, __LINE__);            \
    }                                                                        \
  } while (false)
