/*
 * Keeps the first stop signal in an atomic and wakes waiting code through a pipe, so that ordinary
 * code can clean up before end_by_stop_signal ends the process. The handler, the queries and the
 * deferral work on the same process-wide variables, while StopSignalsHeld changes only the calling
 * thread's signal mask. A forked child needs forget_stop_signals before catch_stop_signals, as the
 * latter returns at once while caught is set.
 */
#include "maintenance/common/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::atomic<int> received{0};
std::atomic<bool> exit_in_handler{false};
std::atomic<bool> caught{false};
int pipe_ends[2] = {-1, -1};

void on_stop(int signal) {
  if (exit_in_handler.load()) _exit(128 + signal);
  int expected = 0;
  // Only a change from 0 succeeds, so a later signal does not replace the first.
  received.compare_exchange_strong(expected, signal);
  // The interrupted code may be about to read errno, which write can change.
  const int saved = errno;
  const char byte = 1;
  (void)!write(pipe_ends[1], &byte, 1);  // non-blocking; one byte suffices, and it stays
  errno = saved;
}

}  // namespace

void catch_stop_signals() {
  if (caught.exchange(true)) return;
  if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) pipe_ends[0] = pipe_ends[1] = -1;
  struct sigaction action {};
  action.sa_handler = on_stop;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  action.sa_flags = 0;  // no SA_RESTART: a blocking call returns with EINTR and looks again
  for (const int signal : kStopSignals) {
    // A signal ignored when the program started (nohup) stays ignored.
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

void forget_stop_signals() {
  for (int& end : pipe_ends) {
    if (end >= 0) close(end);
    end = -1;
  }
  received.store(0);
  exit_in_handler.store(false);
  caught.store(false);
}

int stop_signal() { return received.load(); }

int stop_descriptor() { return pipe_ends[0]; }

std::string stop_message() {
  switch (stop_signal()) {
    case SIGINT:
      return "stopped by SIGINT";
    case SIGTERM:
      return "stopped by SIGTERM";
    case SIGHUP:
      return "stopped by SIGHUP";
    default:
      return "stopped by signal " + std::to_string(stop_signal());
  }
}

void exit_at_once(bool at_once) {
  // Stored before the record is read: a signal that came earlier is found there, and one that
  // comes later ends the process in the handler. In the other order, a signal between the two
  // steps would only be recorded.
  exit_in_handler.store(at_once);
  if (at_once && stop_signal() != 0) _exit(128 + stop_signal());
}

StopSignalsHeld::StopSignalsHeld() {
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : kStopSignals) sigaddset(&stops, signal);
  held_ = pthread_sigmask(SIG_BLOCK, &stops, &before_) == 0;
}

void StopSignalsHeld::restore() {
  // The former mask is put back instead of unblocking the three, so a signal that was blocked
  // before stays blocked.
  if (held_) pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  held_ = false;
}

// A nested deferral saves false, so its end leaves the outer one in force.
StopDeferral::StopDeferral() : at_once_before_(exit_in_handler.exchange(false)) {}

StopDeferral::~StopDeferral() { exit_at_once(at_once_before_); }

void end_by_stop_signal() {
  const int signal = stop_signal();
  if (signal != 0) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    // A blocked signal would stay pending after raise, and the process would end by _Exit instead
    // of by the signal.
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal);
  }
  std::_Exit(128 + signal);
}
