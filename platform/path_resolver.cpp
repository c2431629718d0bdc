#include "platform/path_resolver.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace platform {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool is_separator(char c) { return c == '/' || c == '\\'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

/// True when `directory` holds an entry of exactly the name `name` (of any type,
/// a dangling symbolic link included).
bool has_exact_entry(const std::string& directory, const std::string& name) {
  struct stat info {};
  return fstatat(AT_FDCWD, (directory + '/' + name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

/// The first entry of `directory`, in byte order, whose name equals `name` ignoring
/// ASCII case; empty when there is none or the directory cannot be read. The other
/// entries that matched go to `others` when it is not null.
std::optional<std::string> case_insensitive_entry(const std::string& directory, std::string_view name,
                                                  std::vector<std::string>* others) {
  DirHandle dir(opendir(directory.c_str()));
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view candidate(entry->d_name);
    if (!equal_ignoring_ascii_case(candidate, name)) continue;
    // std::string compares bytes as unsigned values, which is byte order.
    if (!best || candidate < std::string_view(*best)) {
      if (best && others != nullptr) others->push_back(std::move(*best));
      best = std::string(candidate);
    } else if (others != nullptr) {
      others->emplace_back(candidate);
    }
  }
  return best;
}

/// resolve_path, recording what it met in `trace` when that is not null.
std::string resolve(std::string_view path, PathResolution* trace) {
  std::string result;
  result.reserve(path.size());
  // The directory against which the next component is matched, as a host path.
  std::string directory;
  std::size_t pos = 0;
  if (!path.empty() && is_separator(path.front())) {
    result.push_back('/');
    directory.push_back('/');
    pos = 1;
  } else {
    directory.push_back('.');
  }

  bool matching = true;
  bool first = true;
  while (true) {
    std::size_t end = pos;
    while (end < path.size() && !is_separator(path[end])) ++end;
    std::string component(path.substr(pos, end - pos));

    const bool special = component.empty() || component == "." || component == "..";
    // A name with a NUL byte can match no entry, and the host cannot look it up.
    if (matching && !special && component.find('\0') == std::string::npos) {
      if (!has_exact_entry(directory, component)) {
        std::vector<std::string> others;
        if (auto found = case_insensitive_entry(directory, component, trace != nullptr ? &others : nullptr)) {
          component = std::move(*found);
          if (!others.empty()) {
            std::sort(others.begin(), others.end());
            trace->ambiguous.push_back({component, std::move(others)});
          }
        } else {
          matching = false;  // this component and all after it stay as written
          if (trace != nullptr) {
            trace->unmatched_component = component;
            trace->unmatched_directory = directory;
          }
        }
      }
    } else if (!special) {
      matching = false;
    }

    if (!first) result += '/';
    result += component;
    first = false;
    if (matching) {
      if (directory.back() != '/') directory += '/';
      directory += component;
    }

    if (end >= path.size()) break;
    pos = end + 1;
  }
  return result;
}

}  // namespace

std::string resolve_path(std::string_view path) { return resolve(path, nullptr); }

PathResolution resolve_path_traced(std::string_view path) {
  PathResolution trace;
  trace.host_path = resolve(path, &trace);
  return trace;
}

}  // namespace platform
