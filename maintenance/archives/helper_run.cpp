#include "maintenance/archives/helper_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "maintenance/common/stop_signals.h"
#include "platform/file_descriptor.h"

extern char** environ;

namespace {

constexpr std::size_t kKeptErrorBytes = 1024;
// The helpers write to standard output only; a file they make in their directory is cut here.
constexpr rlim_t kWrittenFileBytes = rlim_t{64} << 20;
// Where a helper finds the file handed to it (kHandedFile).
constexpr int kHandedDescriptor = 3;

struct Pipe {
  platform::FileDescriptor read_end;
  platform::FileDescriptor write_end;
  bool open() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    read_end.reset(ends[0]);
    write_end.reset(ends[1]);
    return true;
  }
};

/// The private directory a helper runs in, removed with its content at the end.
class PrivateDirectory {
 public:
  PrivateDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/filebase-helper-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  ~PrivateDirectory() {
    if (path_.empty()) return;
    std::error_code ignored;
    // What the helper left may lack the permissions that removing it needs.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
      }
    }
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  pointers.reserve(texts.size() + 1);
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// The name part of an environment entry, with its '='.
std::string_view name_of_entry(std::string_view entry) { return entry.substr(0, entry.find('=') + 1); }

/// The process's environment with HOME and TMPDIR set to `directory`, and `set`
/// (NAME=VALUE entries) set.
std::vector<std::string> helper_environment(const std::string& directory, const std::vector<std::string>& set) {
  std::vector<std::string> entries = set;
  entries.push_back("HOME=" + directory);
  entries.push_back("TMPDIR=" + directory);
  const std::size_t own = entries.size();
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    const std::string_view name = name_of_entry(text);
    if (std::none_of(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(own),
                     [name](const std::string& kept) { return name_of_entry(kept) == name; })) {
      entries.emplace_back(text);
    }
  }
  return entries;
}

/// What the child needs between fork and exec, made before the fork.
struct ChildSetup {
  const char* directory;
  int out;
  int err;
  int report;
  int handed;  ///< -1 for none
  rlim_t address_space;
  pid_t parent;
  char* const* argv;
  char* const* envp;
};

/// In the child: tells the parent why it cannot become the helper, and ends.
[[noreturn]] void give_up(int report) {
  const int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

/// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void become_helper(const ChildSetup& setup) {
  setpgid(0, 0);
  // Killed when the process that started it ends, whatever ends it.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int report = setup.report;
  if (getppid() != setup.parent) _exit(127);
  const int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (null_input < 0 || dup2(null_input, STDIN_FILENO) < 0 || dup2(setup.out, STDOUT_FILENO) < 0 ||
      dup2(setup.err, STDERR_FILENO) < 0 || chdir(setup.directory) != 0) {
    give_up(report);
  }
  if (setup.handed >= 0) {
    // Descriptor 3 may be the report pipe: that one moves out of the way first.
    if (report == kHandedDescriptor && (report = fcntl(report, F_DUPFD_CLOEXEC, kHandedDescriptor + 1)) < 0) {
      _exit(127);
    }
    if (setup.handed == kHandedDescriptor) {
      if (fcntl(kHandedDescriptor, F_SETFD, 0) != 0) give_up(report);
    } else if (dup2(setup.handed, kHandedDescriptor) < 0) {
      give_up(report);
    }
  }
  // Nothing else that this process has open reaches the helper.
  if (close_range(setup.handed >= 0 ? kHandedDescriptor + 1 : kHandedDescriptor, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    give_up(report);
  }
  const rlimit no_core{0, 0};
  const rlimit address_space{setup.address_space, setup.address_space};
  const rlimit written{kWrittenFileBytes, kWrittenFileBytes};
  setrlimit(RLIMIT_CORE, &no_core);
  setrlimit(RLIMIT_AS, &address_space);
  setrlimit(RLIMIT_FSIZE, &written);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (const int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &default_action, nullptr);
  execve(setup.argv[0], setup.argv, setup.envp);
  give_up(report);
}

/// Reads what is there from `fd` into `into`, keeping at most `keep` bytes in all;
/// false at the end of the stream. `over` is set when more than `keep` came.
bool drain(int fd, std::string& into, std::size_t keep, bool& over) {
  char block[16384];
  const ssize_t got = read(fd, block, sizeof block);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  const std::size_t room = keep - std::min(keep, into.size());
  into.append(block, std::min(room, static_cast<std::size_t>(got)));
  if (static_cast<std::size_t>(got) > room) over = true;
  return true;
}

}  // namespace

std::string HelperRun::failure() const {
  switch (end) {
    case End::exited:
      return "exit status " + std::to_string(exit_status);
    case End::crashed:
      return "ended by signal " + std::to_string(exit_status);
    case End::output_cut:
      return "more output than it may give";
    case End::timed_out:
      return "took too long";
    case End::stopped:
      return stop_message();
    case End::not_started:
      return problem;
  }
  return problem;
}

HelperRun run_helper(const std::string& program, const std::vector<std::string>& arguments,
                     const HelperLimits& limits, int handed_file, const std::vector<std::string>& environment) {
  HelperRun run;
  // Until the helper is reaped and its directory gone, a stop only makes it end sooner.
  const StopDeferral deferral;
  if (stop_signal() != 0) {
    run.end = HelperRun::End::stopped;
    return run;
  }
  const PrivateDirectory directory;
  if (directory.path().empty()) {
    run.problem = std::string("cannot make a temporary directory: ") + std::strerror(errno);
    return run;
  }
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts = helper_environment(directory.path(), environment);
  std::vector<char*> argv = pointers_to(argv_texts);
  std::vector<char*> envp = pointers_to(env_texts);

  Pipe out;
  Pipe err;
  Pipe report;  // the child's errno when it cannot become the helper
  if (!out.open() || !err.open() || !report.open()) {
    run.problem = std::string("cannot make a pipe: ") + std::strerror(errno);
    return run;
  }
  const ChildSetup setup{directory.path().c_str(), out.write_end.get(), err.write_end.get(), report.write_end.get(),
                         handed_file, static_cast<rlim_t>(limits.address_space_bytes), getpid(), argv.data(),
                         envp.data()};
  const auto deadline = std::chrono::steady_clock::now() + limits.time;
  const pid_t pid = fork();
  if (pid < 0) {
    run.problem = std::string("cannot start ") + program + ": " + std::strerror(errno);
    return run;
  }
  if (pid == 0) become_helper(setup);
  setpgid(pid, pid);  // also here, so that the group exists before it is signalled
  out.write_end.reset();
  err.write_end.reset();
  report.write_end.reset();

  bool killed = false;
  bool cut = false;
  bool timed_out = false;
  bool stopped = false;
  const auto kill_helper = [&] {
    kill(-pid, SIGKILL);
    killed = true;
  };
  bool out_open = true;
  bool err_open = true;
  while (out_open || err_open) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (stop_signal() != 0) {
      stopped = true;
      kill_helper();
      break;
    }
    if (left.count() <= 0) {
      timed_out = true;
      kill_helper();
      break;
    }
    pollfd watched[3] = {{out_open ? out.read_end.get() : -1, POLLIN, 0},
                         {err_open ? err.read_end.get() : -1, POLLIN, 0},
                         {stop_descriptor(), POLLIN, 0}};
    const int ready = poll(watched, 3, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    bool err_over = false;
    if (watched[0].revents != 0) out_open = drain(out.read_end.get(), run.out, limits.output_bytes, cut);
    if (watched[1].revents != 0) err_open = drain(err.read_end.get(), run.err, kKeptErrorBytes, err_over);
    if (cut) {
      kill_helper();
      break;
    }
  }

  // The helper has closed its output (or is being killed): wait for its end, within its time.
  siginfo_t info{};
  for (;;) {
    info.si_pid = 0;
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0 && errno != EINTR) break;
    if (info.si_pid == pid) break;
    if (!killed && stop_signal() != 0) {
      stopped = true;
      kill_helper();
    } else if (!killed && std::chrono::steady_clock::now() >= deadline) {
      timed_out = true;
      kill_helper();
    }
    usleep(2000);
  }
  // What the helper started dies with it; its group lives on until it is reaped.
  kill(-pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  int start_error = 0;
  if (read(report.read_end.get(), &start_error, sizeof start_error) == static_cast<ssize_t>(sizeof start_error)) {
    run.end = HelperRun::End::not_started;
    run.problem = "cannot start " + program + ": " + std::strerror(start_error);
  } else if (stopped) {
    run.end = HelperRun::End::stopped;
  } else if (cut) {
    run.end = HelperRun::End::output_cut;
  } else if (timed_out) {
    run.end = HelperRun::End::timed_out;
  } else if (WIFEXITED(status)) {
    run.end = HelperRun::End::exited;
    run.exit_status = WEXITSTATUS(status);
  } else {
    run.end = HelperRun::End::crashed;
    run.exit_status = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
  }
  return run;
}

std::string find_in_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const std::size_t colon = directories.find(':');
    std::string directory(directories.substr(0, colon));
    if (directory.empty()) directory = ".";
    const std::string candidate = directory + "/" + name;
    struct stat status {};
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return {};
    directories.remove_prefix(colon + 1);
  }
}
