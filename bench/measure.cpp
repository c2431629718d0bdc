/*
 * Times one run of a program in a child process. The parent reads the options, forks and waits;
 * the child sets its directory and output and then becomes the program. The usage figures come
 * back with wait4, and the wall time spans everything from the fork to that return.
 */
#include "bench/measure.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace bench {
namespace {

double seconds(const timeval& value) {
  return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_usec) / 1e6;
}

double monotonic_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

/// In the child: redirects and runs the program; returns only on failure.
void run_child(const char* cwd, const char* stdout_path, char** program) {
  // The chdir comes first, so a relative output or program path is resolved in the new directory.
  // A failure in the child ends it with 127, the shell's status for a command not found.
  if (cwd != nullptr && ::chdir(cwd) != 0) _exit(127);
  const int out = ::open(stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int null = ::open("/dev/null", O_WRONLY);
  if (out < 0 || null < 0 || ::dup2(out, 1) < 0 || ::dup2(null, 2) < 0) _exit(127);
  ::execvp(program[0], program);
  _exit(127);
}

}  // namespace

int measure(int argc, char** argv) {
  const char* cwd = nullptr;
  std::string stdout_path = "/dev/null";
  int i = 0;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
    if (std::strcmp(argv[i], "--cwd") == 0 && i + 1 < argc) {
      cwd = argv[++i];
    } else if (std::strcmp(argv[i], "--stdout") == 0 && i + 1 < argc) {
      stdout_path = argv[++i];
    } else {
      std::fprintf(stderr, "zbench time: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (i + 1 >= argc) {
    std::fprintf(stderr, "zbench time: no program after --\n");
    return 2;
  }
  char** program = argv + i + 1;
  // Done before the clock starts and before the fork, so the child inherits no pending output.
  std::fflush(nullptr);
  const double start = monotonic_now();
  const pid_t child = ::fork();
  if (child < 0) {
    std::perror("fork");
    return 1;
  }
  if (child == 0) run_child(cwd, stdout_path.c_str(), program);
  int status = 0;
  rusage usage{};
  if (::wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 1;
  }
  const double wall = monotonic_now() - start;
  // A program ended by signal 9 is reported as 137, as shells do.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("%.4f %.4f %.4f %ld %d\n", wall, seconds(usage.ru_utime), seconds(usage.ru_stime), usage.ru_maxrss,
              code);
  return 0;
}

}  // namespace bench
