// Helper programs run bounded: arguments as they are, output capped, killed when their
// time runs out (with what they started), in a private directory that goes afterwards.
#include "maintenance/archives/helper_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const std::string kShell = "/bin/sh";

HelperLimits limits(std::size_t output_bytes, int milliseconds) {
  HelperLimits bounds;
  bounds.output_bytes = output_bytes;
  bounds.time = std::chrono::milliseconds(milliseconds);
  return bounds;
}

TEST(HelperRun, ArgumentsReachTheProgramAsTheyAre) {
  const HelperRun run =
      run_helper("/usr/bin/printf", {"%s|", "a b", "$(touch x)", "; rm -rf /", "*", "-n"}, limits(4096, 20000));
  EXPECT_EQ(run.end, HelperRun::End::exited);
  EXPECT_TRUE(run.succeeded());
  EXPECT_EQ(run.out, "a b|$(touch x)|; rm -rf /|*|-n|");
}

TEST(HelperRun, TheHandedFileIsDescriptorThreeWhateverItsPathBecomes) {
  const std::string path = std::filesystem::temp_directory_path() / ("helper-handed-" + std::to_string(getpid()));
  std::FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("the handed file", file);
  std::fclose(file);
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::filesystem::remove(path);  // only the descriptor leads to it now
  const HelperRun run = run_helper("/bin/cat", {kHandedFile}, limits(4096, 20000), fd);
  close(fd);
  EXPECT_TRUE(run.succeeded()) << run.failure() << run.err;
  EXPECT_EQ(run.out, "the handed file");
  // Without one, descriptor 3 is closed.
  const HelperRun none = run_helper(kShell, {"-c", "cat /dev/fd/3 2>/dev/null || echo closed"}, limits(4096, 20000));
  EXPECT_EQ(none.out, "closed\n");
}

TEST(HelperRun, ThePrivateDirectoryIsItsHomeAndGoesAfterwards) {
  const HelperRun run = run_helper(
      kShell, {"-c", "pwd; echo \"$HOME\"; echo \"$TMPDIR\"; stat -c %a .; mkdir -p left/behind; chmod 0 left"},
      limits(4096, 20000));
  ASSERT_TRUE(run.succeeded()) << run.failure() << run.err;
  const std::string directory = run.out.substr(0, run.out.find('\n'));
  EXPECT_EQ(run.out, directory + "\n" + directory + "\n" + directory + "\n700\n");
  EXPECT_NE(directory.find("filebase-helper-"), std::string::npos) << directory;
  EXPECT_FALSE(std::filesystem::exists(directory));
}

TEST(HelperRun, ItsEnvironmentIsThisProcesssWithWhatTheCallerSets) {
  setenv("FILEBASE_TEST_KEPT", "kept", 1);
  setenv("FILEBASE_TEST_SET", "this process's", 1);
  const HelperRun run = run_helper(kShell, {"-c", "echo \"$FILEBASE_TEST_KEPT|$FILEBASE_TEST_SET|$FILEBASE_TEST_NEW\""},
                                   limits(4096, 20000), -1, {"FILEBASE_TEST_SET=set", "FILEBASE_TEST_NEW=new"});
  unsetenv("FILEBASE_TEST_KEPT");
  unsetenv("FILEBASE_TEST_SET");
  ASSERT_TRUE(run.succeeded()) << run.failure() << run.err;
  EXPECT_EQ(run.out, "kept|set|new\n");
}

TEST(HelperRun, BoundsOnOutputAndTime) {
  // A program that ends by itself gets time enough on any machine; one that would run
  // for ever gets a moment.
  constexpr int kEnough = 20000;
  constexpr int kMoment = 200;
  struct Case {
    const char* what;
    std::string script;
    int milliseconds;
    HelperRun::End end;
    std::size_t kept;
  };
  const Case cases[] = {
      {"endless output", "yes", kEnough, HelperRun::End::output_cut, 65536},
      {"output just at the cap", "head -c 65536 /dev/zero", kEnough, HelperRun::End::exited, 65536},
      {"no end", "exec sleep 600", kMoment, HelperRun::End::timed_out, 0},
      {"its output closed, but no end", "exec >&- 2>&-; sleep 600", kMoment, HelperRun::End::timed_out, 0},
      {"a crash", "kill -SEGV $$", kEnough, HelperRun::End::crashed, 0},
      {"a failure", "echo said >&2; exit 3", kEnough, HelperRun::End::exited, 0},
  };
  for (const Case& c : cases) {
    const HelperRun run = run_helper(kShell, {"-c", c.script}, limits(65536, c.milliseconds));
    EXPECT_EQ(run.end, c.end) << c.what;
    EXPECT_EQ(run.out.size(), c.kept) << c.what;
    EXPECT_FALSE(run.failure().empty()) << c.what;
  }
  const HelperRun failed = run_helper(kShell, {"-c", "echo said >&2; exit 3"}, limits(65536, kEnough));
  EXPECT_EQ(failed.exit_status, 3);
  EXPECT_EQ(failed.err, "said\n");
}

TEST(HelperRun, WhatItStartedDiesWithIt) {
  // Time enough for the shell to say the number of what it started.
  const HelperRun run = run_helper(kShell, {"-c", "sleep 600 & echo $!; exec sleep 600"}, limits(4096, 2000));
  EXPECT_EQ(run.end, HelperRun::End::timed_out);
  ASSERT_FALSE(run.out.empty());
  const pid_t started = static_cast<pid_t>(std::stol(run.out));
  // Killed, it ends as soon as it runs again, and its parent having gone, init reaps it:
  // it must come to be gone or a zombie. A loaded machine may take a moment for that.
  const std::string state = "/proc/" + std::to_string(started) + "/stat";
  std::string text;
  for (int tries = 0; tries < 1000; ++tries) {
    std::FILE* file = std::fopen(state.c_str(), "r");
    if (file == nullptr) return;  // gone
    char buffer[512] = {};
    text.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, file));
    std::fclose(file);
    const std::size_t after_name = text.rfind(')');
    ASSERT_NE(after_name, std::string::npos) << text;
    if (text.substr(after_name + 2, 1) == "Z") return;
    usleep(10000);
  }
  FAIL() << "what the helper started still runs: " << text;
}

TEST(HelperRun, AProgramThatIsNotThere) {
  const HelperRun run = run_helper("/nonexistent/lsar", {"-j", "x"}, limits(4096, 20000));
  EXPECT_EQ(run.end, HelperRun::End::not_started);
  EXPECT_NE(run.failure().find("/nonexistent/lsar"), std::string::npos) << run.failure();
  EXPECT_EQ(find_in_path("no-such-program-anywhere"), "");
  EXPECT_EQ(find_in_path("sh").empty(), false);
}

}  // namespace
