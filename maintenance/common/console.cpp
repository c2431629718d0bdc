#include "maintenance/common/console.h"

#include <string>

namespace {
constexpr auto kQuietStart = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(200);
}  // namespace

Console::Console(std::ostream& out, std::ostream& err, bool quiet, bool terminal)
    : out_(out), err_(err), quiet_(quiet), terminal_(terminal), started_(std::chrono::steady_clock::now()) {}

void Console::result(std::string_view line) {
  if (quiet_) return;
  clear_progress();
  out_ << line << '\n';
  out_.flush();
}

void Console::output(std::string_view bytes) { out_ << bytes; }

void Console::warning(std::string_view line) {
  clear_progress();
  err_ << "filebase: warning: " << line << '\n';
  err_.flush();
}

void Console::error(std::string_view line) {
  clear_progress();
  err_ << "filebase: " << line << '\n';
  err_.flush();
}

void Console::progress(std::string_view what, std::size_t count) {
  if (quiet_ || !terminal_) return;
  const auto now = std::chrono::steady_clock::now();
  if (now - started_ < kQuietStart || (progress_shown_ && now - last_drawn_ < kRedrawEvery)) return;
  last_drawn_ = now;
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
