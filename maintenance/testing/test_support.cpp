/*
 * Runs programs as child processes and gives back their exit status and output, prepares files and
 * databases for them, and reads the results. Output that is kept goes to files in a TempDir, which
 * are read only after the child has ended, so a child cannot block on a full pipe. run_filebase_as
 * forks by itself instead of using spawn, because it has to change the user between fork and exec.
 * The environment of this process is shared state: a TimeZone object changes TZ here, and children
 * started meanwhile inherit it unless they are given their own.
 */
#include "maintenance/testing/test_support.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

// The result points into the strings of `texts`, so the vector must outlive it and stay unchanged.
// The closing null pointer is the end mark that exec and posix_spawn look for.
std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

pid_t spawn(const std::string& binary, const std::vector<std::string>& arguments,
            const std::map<std::string, std::string>& environment, const std::string& out_path,
            const std::string& err_path) {
  std::vector<std::string> argv_texts{binary};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  std::vector<std::string> env_texts;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string key = text.substr(0, text.find('='));
    // An inherited variable that `environment` also sets is left out, so the key appears once,
    // with the new value: an inherited TZ=A and a given TZ of B leave only TZ=B.
    if (environment.count(key) == 0) env_texts.push_back(text);
  }
  for (const auto& [key, value] : environment) env_texts.push_back(key + "=" + value);
  std::vector<char*> argv = c_strings(argv_texts);
  std::vector<char*> envp = c_strings(env_texts);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A child that reads its standard input meets the end of file at once instead of waiting for a
  // terminal.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv_texts[0]);
  return pid;
}

pid_t spawn_filebase(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                     const std::string& out_path, const std::string& err_path) {
  return spawn(FILEBASE_BINARY, arguments, environment, out_path, err_path);
}

int wait_for(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  // A death by signal is folded into the status as the shell does it: signal 9 gives 128 + 9 =
  // 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

std::string filebase_binary() { return FILEBASE_BINARY; }

TimeZone::TimeZone(const std::string& zone) {
  // The old value is copied because setenv may overwrite what getenv points to. An empty TZ still
  // counts as set and is put back as empty, not removed.
  if (const char* old = std::getenv("TZ")) {
    had_zone_ = true;
    old_zone_ = old;
  }
  setenv("TZ", zone.c_str(), 1);
  tzset();
}

TimeZone::~TimeZone() {
  if (had_zone_) {
    setenv("TZ", old_zone_.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

std::string realdata_path(const std::string& relative) {
  const char* root = std::getenv("ZENTROVA_SOURCE_DIR");
  std::string source = root != nullptr && *root != '\0' ? root : ZENTROVA_SOURCE_ROOT;
  while (source.size() > 1 && source.back() == '/') source.pop_back();
  // `relative` must not begin with a slash: joining an absolute path would discard everything
  // before it.
  return (std::filesystem::path(source) / "tests" / "realdata" / relative).string();
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

void set_modified(const std::string& path, std::int64_t seconds) {
  const timespec times[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("cannot set the time of " + path);
}

void copy_directory(const std::string& from, const std::string& to, const std::vector<std::string>& leave_out) {
  std::filesystem::create_directories(to);
  for (const auto& entry : std::filesystem::directory_iterator(from)) {
    // Subdirectories are passed over, not descended into; a link to a regular file passes the test
    // and is copied as its content.
    if (!entry.is_regular_file()) continue;
    const std::string name = entry.path().filename().string();
    bool left_out = false;
    for (const std::string& skipped : leave_out) left_out = left_out || skipped == name;
    if (left_out) continue;
    const std::string target = to + "/" + name;
    std::filesystem::copy_file(entry.path(), target, std::filesystem::copy_options::overwrite_existing);
    // copy_file carries over the mode, so the copy of a read-only file would be read-only too and
    // its owner could not write to it.
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    struct stat info {};
    stat(entry.path().c_str(), &info);
    // Comes last, since writing the copy set its time to now. Fractions of a second are dropped.
    set_modified(target, info.st_mtim.tv_sec);
  }
}

ProgramRun run_program(const std::string& binary, const std::vector<std::string>& arguments) {
  TempDir output;
  const pid_t pid = spawn(binary, arguments, {}, output / "out", output / "err");
  ProgramRun run;
  run.status = wait_for(pid);
  run.out = read_bytes(output / "out");
  run.err = read_bytes(output / "err");
  return run;
}

ProgramRun run_filebase(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment) {
  TempDir output;
  const pid_t pid = spawn_filebase(arguments, environment, output / "out", output / "err");
  ProgramRun run;
  run.status = wait_for(pid);
  run.out = read_bytes(output / "out");
  run.err = read_bytes(output / "err");
  return run;
}

std::pair<int, long> run_filebase_for_memory(const std::vector<std::string>& arguments) {
  TempDir output;
  const pid_t pid = spawn_filebase(arguments, {}, "/dev/null", output / "err");
  int status = 0;
  // wait4 fills this in for the one child waited for, whereas getrusage with RUSAGE_CHILDREN would
  // give the largest peak among the children so far.
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

ProgramRun run_filebase_as(uid_t user, gid_t group, const std::vector<std::string>& arguments) {
  TempDir output;
  std::filesystem::permissions(output.path(), std::filesystem::perms::all, std::filesystem::perm_options::add);
  const std::string out_path = output / "out";
  const std::string err_path = output / "err";
  // The other user runs a copy in the directory opened to all: the build tree may lie
  // below a directory that only its owner may enter (a clone in mktemp -d).
  const std::string program = output / "filebase";
  std::filesystem::copy_file(FILEBASE_BINARY, program);
  std::filesystem::permissions(program, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                            std::filesystem::perms::others_exec);
  std::vector<std::string> argv_texts{program};
  argv_texts.insert(argv_texts.end(), arguments.begin(), arguments.end());
  // The argument list is built before the fork, so that the child needs only system calls until
  // execv.
  std::vector<char*> argv = c_strings(argv_texts);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot fork");
  if (pid == 0) {
    // The files are opened while the child still has the caller's rights; the descriptors remain
    // usable after the change of user.
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // setuid must come last: once root is given up, setgroups and setgid would be refused.
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0 || setgroups(0, nullptr) != 0 ||
        setgid(group) != 0 || setuid(user) != 0) {
      // _exit skips the exit handlers and stdio buffers copied from the parent, which would
      // otherwise be run or flushed twice.
      _exit(127);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  ProgramRun run;
  run.status = wait_for(pid);
  run.out = read_bytes(out_path);
  run.err = read_bytes(err_path);
  return run;
}

StartedProgram::StartedProgram(const std::vector<std::string>& arguments)
    : pid_(spawn_filebase(arguments, {}, output_ / "out", output_ / "err")) {}

// Takes the exit status from the system, which can be done once per process, so call this once.
ProgramRun StartedProgram::wait() {
  ProgramRun run;
  run.status = wait_for(pid_);
  run.out = read_bytes(output_ / "out");
  run.err = read_bytes(output_ / "err");
  return run;
}

std::vector<FileRow> read_rows(const std::string& database_path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands out a handle even when the open fails, and it has to be closed.
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + database_path);
  }
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, area, name, size, file_date, uploaded, uploader, downloads, listable, description"
                     " FROM files ORDER BY area, id",
                     -1, &s, nullptr);
  const auto text = [&](int column) {
    // The text is fetched before its length, so that the length counts the bytes of the UTF-8
    // form. NULL becomes an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return bytes == nullptr ? std::string() : std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, column)));
  };
  std::vector<FileRow> rows;
  while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
    FileRow row;
    row.id = sqlite3_column_int64(s, 0);
    row.area = sqlite3_column_int64(s, 1);
    row.name = text(2);
    row.size = sqlite3_column_int64(s, 3);
    row.file_date = text(4);
    row.uploaded = sqlite3_column_int64(s, 5);
    row.uploader = text(6);
    row.downloads = sqlite3_column_int64(s, 7);
    row.listable = sqlite3_column_int64(s, 8);
    row.description = text(9);
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

void execute_sql(const std::string& database_path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(database_path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  char* message = nullptr;
  // `sql` may hold several statements; they run in order up to the first failure, and what was
  // committed before it stays.
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
  const std::string error = message != nullptr ? message : "";
  sqlite3_free(message);
  sqlite3_close(db);
  if (code != SQLITE_OK) throw std::runtime_error("SQL failed: " + error);
}

HeldWriteLock::HeldWriteLock(const std::string& database_path) {
  sqlite3_open_v2(database_path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  // IMMEDIATE takes the lock now; a plain BEGIN would put it off until the first write.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    throw std::runtime_error("cannot lock " + database_path);
  }
}

HeldWriteLock::~HeldWriteLock() { release(); }

void HeldWriteLock::release() {
  if (db_ == nullptr) return;
  sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
  // Makes a second call, such as the destructor's after an explicit release(), do nothing.
  db_ = nullptr;
}

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // A run of separators gives no empty words: "a", two blanks, "b" and a line feed give just "a"
    // and "b". A tab or carriage return stays part of its word.
    if (c == ' ' || c == '\n') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

std::vector<std::string> bfds_1998_names() {
  std::vector<std::string> names;
  const std::string bytes = read_bytes(realdata_path("files-bbs/bfds-1998/FILES.MAX"));
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // A last line without a line feed ends at the end of the text; start then becomes size + 1 and
    // the loop stops.
    if (end == std::string::npos) end = bytes.size();
    const std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line[0] != ' ' && line[0] != '\r') {
      std::string name = line.substr(0, 12);
      while (!name.empty() && name.back() == ' ') name.pop_back();
      names.push_back(name);
    }
    start = end + 1;
  }
  return names;
}

void PrintTo(const FileRow& r, std::ostream* out) {
  *out << "{" << r.id << " " << r.area << " " << r.name << " " << r.size << " " << r.file_date << " " << r.uploaded
       << " " << r.uploader << " " << r.downloads << " " << r.listable << " [" << r.description << "]}";
}
