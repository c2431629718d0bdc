/*
 * Writes results to one stream and warnings, errors and a progress line to the other. The progress
 * line has no newline and stays under the cursor, so result, warning and error erase it before
 * they write; progress_shown_ records whether there is one to erase. Text passed to these calls
 * goes through write, which applies the display chosen for its stream.
 */
#include "maintenance/common/console.h"

#include <string>
#include <utility>

namespace {
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);
}  // namespace

Console::Console(std::ostream& out, std::ostream& err, bool quiet, bool terminal)
    : out_(out), err_(err), quiet_(quiet), terminal_(terminal), started_(std::chrono::steady_clock::now()) {}

void Console::show(const TerminalDisplay& out, const TerminalDisplay& err) {
  out_display_ = out;
  err_display_ = err;
}

void Console::write(std::ostream& stream, const TerminalDisplay& display, std::string_view text) {
  if (display.kind == TerminalDisplay::Kind::bytes) {
    stream << text;
  } else {
    stream << shown(text, display);
  }
}

void Console::result(std::string_view line) {
  if (quiet_) return;
  clear_progress();
  write(out_, out_display_, line);
  out_ << '\n';
  out_.flush();
}

// Neither ends the line, flushes nor erases progress: the bytes may be one piece of a longer
// output.
void Console::output(std::string_view bytes) { write(out_, out_display_, bytes); }

void Console::warning(std::string_view line) { warning(line, line); }

void Console::warning(std::string_view line, std::string_view cause) {
  // Asked before the progress line is erased, so a dropped warning leaves the screen untouched.
  if (sieve_ && !sieve_(line, cause)) return;
  clear_progress();
  err_ << "filebase: warning: ";
  write(err_, err_display_, line);
  err_ << '\n';
  err_.flush();
}

void Console::error(std::string_view line) {
  clear_progress();
  err_ << "filebase: ";
  write(err_, err_display_, line);
  err_ << '\n';
  err_.flush();
}

void Console::progress(std::string_view what, std::size_t count) {
  if (quiet_ || !terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  // The redraw interval counts only while a line is showing; after a warning has erased it, the
  // next call draws at once.
  if (now - started_ < kQuietStart || (progress_shown_ && now - last_drawn_ < kRedrawEvery)) return;
  last_drawn_ = now;
  // The closing escape erases to the end of the line, so a shorter text leaves no remains of a
  // longer one.
  err_ << "\rfilebase: " << what << ' ' << count << "\x1b[K";
  err_.flush();
  progress_shown_ = true;
}

void Console::end_progress() { clear_progress(); }

void Console::clear_progress() {
  if (!progress_shown_) return;
  err_ << "\r\x1b[K";
  err_.flush();
  progress_shown_ = false;
}
