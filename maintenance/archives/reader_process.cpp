#include "maintenance/archives/reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "maintenance/archives/archive_reading.h"
#include "maintenance/archives/reader_messages.h"
#include "maintenance/common/stop_signals.h"

extern char** environ;

namespace {

using Outcome = ArchiveContents::Outcome;

// How a reader is started: this name as its argv[0], then the tools and bounds, with
// its socket as descriptor 3.
constexpr const char* kReaderName = "filebase-archive-reader";
constexpr int kReaderArguments = 9;
constexpr int kReaderSocket = 3;
// A reader that answers past its time is waited for this much longer, so that a
// reading that ends in its own time (a helper killed by the reader) is told by it.
constexpr auto kReplyMargin = std::chrono::milliseconds(200);
// Readers made ahead for the archives to be read: one for every so many of them.
constexpr std::size_t kArchivesPerReader = 8;
// How long a reading waits for a busy reader before it starts another one.
constexpr auto kPatience = std::chrono::milliseconds(20);
// How long a reader that is asked to end may take before it is killed.
constexpr auto kEndingTime = std::chrono::seconds(2);

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kLimitMemory = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kLimitMemory = false;
#else
constexpr bool kLimitMemory = true;
#endif
#else
constexpr bool kLimitMemory = true;
#endif

ArchiveContents failed_reading(std::string reason) {
  ArchiveContents contents;
  contents.outcome = Outcome::broken_archive;
  contents.reason = std::move(reason);
  return contents;
}

bool parse_number(const char* text, unsigned long long& number) {
  if (text == nullptr || *text == '\0') return false;
  char* end = nullptr;
  errno = 0;
  number = std::strtoull(text, &end, 10);
  return errno == 0 && *end == '\0';
}

// --- The reader ----------------------------------------------------------------------

int serve_readings(const ArchiveTools& tools);

bool tools_of(int argc, char** argv, ArchiveTools& tools) {
  if (argc != kReaderArguments) return false;
  tools.lsar = argv[1];
  tools.unar = argv[2];
  tools.unzip = argv[3];
  unsigned long long output = 0, helper_memory = 0, time = 0, memory = 0, readers = 0;
  if (!parse_number(argv[4], output) || !parse_number(argv[5], helper_memory) || !parse_number(argv[6], time) ||
      !parse_number(argv[7], memory) || !parse_number(argv[8], readers)) {
    return false;
  }
  tools.limits.output_bytes = output;
  tools.limits.address_space_bytes = helper_memory;
  tools.time = std::chrono::milliseconds(time);
  tools.memory_bytes = memory;
  tools.readers = readers;
  return true;
}

/// The next request and its descriptor; false when the import has closed the socket.
bool next_request(ReadingRequest& request, platform::FileDescriptor& archive) {
  for (;;) {
    char bytes[16];
    iovec part{bytes, sizeof bytes};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(kReaderSocket, &message, MSG_CMSG_CLOEXEC);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    archive.reset();
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr; item = CMSG_NXTHDR(&message, item)) {
      if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_RIGHTS && item->cmsg_len == CMSG_LEN(sizeof(int))) {
        int fd = -1;
        std::memcpy(&fd, CMSG_DATA(item), sizeof fd);
        archive.reset(fd);
      }
    }
    const std::optional<ReadingRequest> decoded = decode_request(std::string_view(bytes, static_cast<std::size_t>(got)));
    if (!decoded || !archive.valid() || (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) return false;
    request = *decoded;
    return true;
  }
}

/// The address space this process has mapped; 0 when it cannot be told.
std::size_t mapped_bytes() {
  std::FILE* file = std::fopen("/proc/self/statm", "re");
  if (file == nullptr) return 0;
  unsigned long pages = 0;
  const bool read = std::fscanf(file, "%lu", &pages) == 1;
  std::fclose(file);
  return read ? pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

bool send_reply(const ArchiveContents& contents) {
  const std::string reply = encode_reply(contents);
  for (;;) {
    if (send(kReaderSocket, reply.data(), reply.size(), MSG_NOSIGNAL) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// --- The import's side -----------------------------------------------------------------

/// Whether this process runs one thread only, so that a fork copies all of it that
/// matters (no lock another thread holds).
bool single_threaded() {
  std::FILE* file = std::fopen("/proc/self/stat", "re");
  if (file == nullptr) return false;
  char text[1024];
  const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  text[got] = '\0';
  // After the name in parentheses: the state, then fields 4 to 19, then the threads.
  const char* field = std::strrchr(text, ')');
  for (int i = 0; field != nullptr && i < 18; ++i) field = std::strchr(field + 1, ' ');
  return field != nullptr && std::strtol(field + 1, nullptr, 10) == 1;
}

std::string reader_ended(int status) {
  if (WIFSIGNALED(status)) return "its reader ended by signal " + std::to_string(WTERMSIG(status));
  return "its reader ended with exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

/// Waits up to `time` for `pid` to end; its status, or -1 when it has not ended.
int wait_for_end(pid_t pid, std::chrono::milliseconds time) {
  if (pid <= 0) return 0;
  const auto until = std::chrono::steady_clock::now() + time;
  for (;;) {
    int status = 0;
    const pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return status;
    if (ended < 0 && errno != EINTR) return 0;  // not ours to wait for any more
    if (std::chrono::steady_clock::now() >= until) return -1;
    usleep(2000);
  }
}

/// Ends `pid`: asked with SIGTERM, killed when it does not end in time; its status.
int end_reader(pid_t pid) {
  if (pid <= 0) return 0;  // no process (and never all of them)
  kill(pid, SIGTERM);
  int status = wait_for_end(pid, kEndingTime);
  if (status != -1) return status;
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

bool send_request(int socket, int fd, const ReadingRequest& request) {
  std::string bytes = encode_request(request);
  iovec part{bytes.data(), bytes.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* item = CMSG_FIRSTHDR(&message);
  item->cmsg_level = SOL_SOCKET;
  item->cmsg_type = SCM_RIGHTS;
  item->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(item), &fd, sizeof fd);
  for (;;) {
    if (sendmsg(socket, &message, MSG_NOSIGNAL) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

bool is_archive_reader(int argc, char** argv) {
  return argc == kReaderArguments && argv[0] != nullptr && std::strcmp(argv[0], kReaderName) == 0;
}

bool readers_limit_memory() { return kLimitMemory; }

int run_archive_reader(int argc, char** argv) {
  ArchiveTools tools;
  if (!tools_of(argc, argv, tools)) return 2;
  return serve_readings(tools);
}

namespace {

int serve_readings(const ArchiveTools& tools) {
  if (fcntl(kReaderSocket, F_SETFD, FD_CLOEXEC) != 0) return 2;
  // Between helpers a reader holds nothing that a stop must undo.
  catch_stop_signals();
  exit_at_once(true);
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  if (kLimitMemory) {
    // Its own readings may map memory_bytes beyond what it has mapped now (a copy of
    // the import has the import's mappings, shared with it). The hard limit leaves the
    // helpers theirs.
    const auto own = static_cast<rlim_t>(mapped_bytes() + tools.memory_bytes);
    const rlimit address_space{own, std::max(own, static_cast<rlim_t>(tools.limits.address_space_bytes))};
    if (setrlimit(RLIMIT_AS, &address_space) != 0) return 2;
  }
  ReadingRequest request;
  platform::FileDescriptor archive;
  while (next_request(request, archive)) {
    ArchiveContents contents;
    try {
      contents = read_open_archive(archive.get(), request.signature, request.want_date, tools);
    } catch (const std::bad_alloc&) {
      contents = failed_reading(needs_more_memory_than(tools.memory_bytes));
    }
    archive.reset();
    if (!send_reply(contents)) return 1;
  }
  return 0;
}

}  // namespace

ReaderProcesses::ReaderProcesses(const ArchiveTools& tools) : tools_(tools) {}

ReaderProcesses::~ReaderProcesses() {
  finish();
  for (const Reader& reader : idle_) {
    if (wait_for_end(reader.pid, kEndingTime) == -1) end_reader(reader.pid);
  }
}

void ReaderProcesses::finish() {
  const std::lock_guard lock(mutex_);
  for (Reader& reader : idle_) reader.socket.reset();  // a reader ends when its socket closes
}

void ReaderProcesses::prepare(std::size_t archives) {
  std::size_t count = 0;
  {
    const std::lock_guard lock(mutex_);
    const std::size_t wanted = std::min(readers_allowed(), (archives + kArchivesPerReader - 1) / kArchivesPerReader);
    const std::size_t there = idle_.size() + taken_;
    if (wanted <= there || !single_threaded()) return;
    count = wanted - there;
    taken_ += count;
  }
  for (std::size_t i = 0; i < count; ++i) {
    Reader reader;
    fork_reader(reader);  // when it cannot, a reading starts one
    give_back(std::move(reader));
  }
}

std::string ReaderProcesses::fork_reader(Reader& reader) const {
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return std::strerror(errno);
  platform::FileDescriptor ours(ends[0]);
  const platform::FileDescriptor theirs(ends[1]);
  StopSignalsHeld held;  // until the child has forgotten the import's stop record
  const pid_t pid = fork();
  if (pid < 0) return std::strerror(errno);
  if (pid == 0) {
    // The reader keeps its socket and standard error, and nothing else of the import's.
    forget_stop_signals();
    held.restore();
    const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (null < 0 || dup2(null, STDIN_FILENO) < 0 || dup2(null, STDOUT_FILENO) < 0 ||
        (theirs.get() != kReaderSocket && dup2(theirs.get(), kReaderSocket) < 0) ||
        close_range(kReaderSocket + 1, ~0U, 0) != 0) {
      _exit(2);
    }
    _exit(serve_readings(tools_));
  }
  reader.pid = pid;
  reader.socket = std::move(ours);
  return {};
}

std::size_t ReaderProcesses::readers_allowed() const { return std::max<std::size_t>(tools_.readers, 1); }

bool ReaderProcesses::take(Reader& reader) {
  const std::size_t most = readers_allowed();
  std::unique_lock lock(mutex_);
  const auto patience_ends = std::chrono::steady_clock::now() + kPatience;
  for (;;) {
    if (stop_signal() != 0) return false;
    if (!idle_.empty()) {
      reader = std::move(idle_.back());
      idle_.pop_back();
      ++taken_;
      return true;
    }
    // The caller starts a reader of its own, or waits for one to be free.
    const bool room = taken_ < most;
    if (room && (taken_ == 0 || std::chrono::steady_clock::now() >= patience_ends)) {
      ++taken_;
      return true;
    }
    freed_.wait_until(lock, room ? patience_ends : std::chrono::steady_clock::now() + kPatience);
  }
}

void ReaderProcesses::give_back(Reader reader) {
  {
    const std::lock_guard lock(mutex_);
    --taken_;
    if (reader.pid > 0) idle_.push_back(std::move(reader));
  }
  freed_.notify_one();
}


std::string ReaderProcesses::start(Reader& reader) const {
  if (tools_.reader_program.empty()) return "no program to read archives with";
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    return std::string("cannot start its reader: ") + std::strerror(errno);
  }
  platform::FileDescriptor ours(ends[0]);
  const platform::FileDescriptor theirs(ends[1]);
  std::vector<std::string> texts = {kReaderName,
                                    tools_.lsar,
                                    tools_.unar,
                                    tools_.unzip,
                                    std::to_string(tools_.limits.output_bytes),
                                    std::to_string(tools_.limits.address_space_bytes),
                                    std::to_string(tools_.time.count()),
                                    std::to_string(tools_.memory_bytes),
                                    std::to_string(tools_.readers)};
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, theirs.get(), kReaderSocket);
  posix_spawn_file_actions_addclosefrom_np(&actions, kReaderSocket + 1);  // nothing else of this process's
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, tools_.reader_program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return "cannot start its reader " + tools_.reader_program + ": " + std::strerror(failed);
  reader.pid = pid;
  reader.socket = std::move(ours);
  return {};
}

ArchiveContents ReaderProcesses::read(int fd, ArchiveSignature signature, bool want_date) {
  Reader reader;
  if (!take(reader)) return failed_reading(stop_message());
  const ReadingRequest request{signature, want_date};
  bool sent = reader.pid > 0 && send_request(reader.socket.get(), fd, request);
  if (!sent) {
    // Not started yet, or ended while it waited.
    if (reader.pid > 0) end_reader(reader.pid);
    reader = Reader{};
    if (std::string problem = start(reader); !problem.empty()) {
      give_back(Reader{});
      return failed_reading(problem);
    }
    sent = send_request(reader.socket.get(), fd, request);
  }
  const auto deadline = std::chrono::steady_clock::now() + tools_.time + kReplyMargin;
  const std::unique_ptr<char[]> reply(new char[kLongestReply]);
  std::optional<ArchiveContents> contents;
  std::string problem;
  while (sent && !contents && problem.empty()) {
    if (stop_signal() != 0) {
      problem = stop_message();
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      problem = took_longer_than(tools_.time);
      break;
    }
    pollfd watched[2] = {{reader.socket.get(), POLLIN, 0}, {stop_descriptor(), POLLIN, 0}};
    if (poll(watched, 2, static_cast<int>(std::min<long long>(left.count(), 1000))) <= 0) continue;
    if (watched[0].revents == 0) continue;
    const ssize_t got = recv(reader.socket.get(), reply.get(), kLongestReply, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got > 0) contents = decode_reply(std::string_view(reply.get(), static_cast<std::size_t>(got)));
    if (!contents) problem = "its reader gave no answer";
  }
  if (contents) {
    give_back(std::move(reader));
    return *contents;
  }
  // The reader ended, or is ended now.
  const int status = end_reader(reader.pid);
  if (problem.empty() || problem == "its reader gave no answer") problem = reader_ended(status);
  if (!sent) problem = "cannot give the archive to its reader";
  give_back(Reader{});
  return failed_reading(problem);
}
