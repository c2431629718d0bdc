#pragma once
// What the commands say: results on standard output, warnings and errors on standard
// error, one line each, and on a terminal a progress line while a long run goes on.
// Everything but the progress line may hold the base's texts, and each stream shows
// them as its display says (terminal_text.h).
#include <chrono>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string_view>
#include <utility>

#include "maintenance/common/terminal_text.h"

class Console {
 public:
  /// `quiet` silences the results and the progress line (not warnings or errors);
  /// `terminal` says whether `err` is a terminal, where alone progress is shown.
  /// Both streams show the bytes as they are until show() says otherwise.
  Console(std::ostream& out, std::ostream& err, bool quiet, bool terminal);

  /// How standard output and standard error show texts from now on.
  void show(const TerminalDisplay& out, const TerminalDisplay& err);

  void result(std::string_view line);   ///< a line on standard output, unless quiet
  void output(std::string_view bytes);  ///< data on standard output, always (export)
  void warning(std::string_view line);  ///< "filebase: warning: LINE"
  /// A warning whose cause, what it is about, is more than its line says (the line and
  /// the size and time of the archive it names, say).
  void warning(std::string_view line, std::string_view cause);
  void error(std::string_view line);    ///< "filebase: LINE"

  /// Decides from now on whether a warning is shown, from its line and its cause (the
  /// line itself unless the caller names more); none: every warning is.
  using WarningSieve = std::function<bool(std::string_view line, std::string_view cause)>;
  void sieve_warnings(WarningSieve sieve) { sieve_ = std::move(sieve); }

  /// "filebase: WHAT N", redrawn at most a few times a second, and only once the run
  /// has lasted long enough to be worth watching.
  void progress(std::string_view what, std::size_t count);
  void end_progress();

 private:
  void clear_progress();

  std::ostream& out_;
  std::ostream& err_;
  void write(std::ostream& stream, const TerminalDisplay& display, std::string_view text);

  bool quiet_;
  bool terminal_;
  WarningSieve sieve_;
  TerminalDisplay out_display_;
  TerminalDisplay err_display_;
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point started_;
  std::chrono::steady_clock::time_point last_drawn_;
};
