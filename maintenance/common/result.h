#pragma once
// The outcome of an operation that can fail in an expected way (a missing file, a busy
// base): a value, or one line of text that says what went wrong and names the file or
// argument. Errors travel as values; nothing is thrown across the module's functions.
#include <string>
#include <utility>
#include <variant>

struct Failure {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}             // NOLINT: implicit on purpose
  Result(Failure failure) : state_(std::move(failure)) {}   // NOLINT: implicit on purpose

  bool ok() const { return std::holds_alternative<T>(state_); }
  T& value() { return std::get<T>(state_); }
  const T& value() const { return std::get<T>(state_); }
  const std::string& error() const { return std::get<Failure>(state_).message; }
  Failure failure() const { return std::get<Failure>(state_); }

 private:
  std::variant<T, Failure> state_;
};

/// Success without a value.
struct Done {};
using Status = Result<Done>;
inline Status success() { return Done{}; }
