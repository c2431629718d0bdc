// A path of the settings is upper case and may use backslashes; the list generator
// looks it up component by component, taking an entry of the exact name or else one
// that differs only in case. A list is written beside the file it replaces and renamed
// over it, so its directory must exist and be writable, and the path must name a
// regular file or nothing yet; the list generator refuses to replace anything else, or
// one of the files the run reads (settings, area file, list templates, the base). A
// list's ZIP copy is written as its list is, and replaces no list of the run either.
// On the way to a list, the web directory, a template or the area file, the list
// generator follows a symbolic link only when it belongs to the run's user or to
// root (the link rule): the check, run as the run's user, names any other link.
#include "maintenance/check/path_findings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <optional>

#include "maintenance/check/area_findings.h"
#include "filebase/database_path.h"
#include "platform/link_owner_rule.h"
#include "platform/path_resolver.h"
#include "platform/safe_path_walk.h"
#include "platform/text_reader.h"

namespace {

using OpenFailure = platform::TextReader::OpenFailure;

struct FileIdentity {
  dev_t device;
  ino_t inode;
  std::string role;  // "the settings file", ...
};

std::optional<struct stat> stat_of(const std::string& host_path) {
  struct stat info {};
  if (host_path.empty() || stat(host_path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

std::string kind_of(const struct stat& info) {
  if (S_ISREG(info.st_mode)) return "a regular file";
  if (S_ISLNK(info.st_mode)) return "a symbolic link";
  if (S_ISDIR(info.st_mode)) return "a directory";
  if (S_ISFIFO(info.st_mode)) return "a FIFO";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "a device";
  if (S_ISSOCK(info.st_mode)) return "a socket";
  return "not a regular file";
}

std::string display_directory(std::string directory) {
  if (directory == ".") return "the current directory";
  if (directory.starts_with("./")) directory.erase(0, 2);
  return directory;
}

/// Why a file that the run reads cannot be opened, in words.
std::string why_not_opened(std::string_view path, OpenFailure failure) {
  switch (failure) {
    case OpenFailure::refused_link: {
      const std::string link = refused_link_words(path);
      if (!link.empty()) return link;
      break;
    }
    case OpenFailure::missing: {
      const std::string where = where_translation_stops(path);
      return where.empty() ? "there is no such file" : where;
    }
    case OpenFailure::not_permitted: return "reading it is not permitted";
    case OpenFailure::not_a_text_file: {
      const auto info = stat_of(platform::resolve_path(path));
      return "it is " + (info ? kind_of(*info) : std::string("not a regular file"));
    }
    case OpenFailure::other: break;
  }
  return "it cannot be opened";
}

/// A warning for each component of `path` that several entries matched only ignoring
/// case: the list generator takes the first in byte order, which may not be the one meant.
void check_choices(const BoardReading& reading, const char* keyword, const std::string& path, Findings& findings) {
  for (const platform::PathResolution::Choice& choice : platform::resolve_path_traced(path).ambiguous) {
    std::string names = choice.taken;
    for (std::size_t i = 0; i < choice.passed_over.size(); ++i) {
      names += (i + 1 == choice.passed_over.size() ? " and " : ", ") + choice.passed_over[i];
    }
    findings.push_back({reading.settings_file, reading.line_of(keyword), Severity::warning,
                        std::string(keyword) + " " + path + ": " + names +
                            " differ only in case: the list generator takes " + choice.taken});
  }
}

/// A Ctrl-Z (byte 26) ends a text file for the list generator, so nothing after it is
/// read. One after the last line is the end mark of old editors and no finding.
void check_ctrl_z(const std::string& file, const std::string& path, Findings& findings) {
  const std::string host = platform::resolve_path(path);
  const auto info = stat_of(host);
  if (!info || !S_ISREG(info->st_mode)) return;  // a FIFO would be read by the list generator alone
  std::ifstream in(host, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t mark = bytes.find('\x1A');
  if (mark == std::string::npos || bytes.find_first_not_of("\x1A\r\n \t", mark) == std::string::npos) return;
  const auto line = static_cast<std::size_t>(1 + std::count(bytes.begin(), bytes.begin() + static_cast<long>(mark), '\n'));
  findings.push_back({file, line, Severity::warning,
                      "a Ctrl-Z (byte 26) ends the file here: the list generator reads nothing after it"});
}

struct Template {
  const char* keyword;
  const std::string* path;
  const char* section;  // what the list leaves out without it
  bool placeholders;    // a list template, with "{" placeholders
  bool new_files = false;  // the new-files list's own, where F and G are placeholders too
};

bool is_placeholder(int letter, bool new_files) {
  if ((letter >= 'A' && letter <= 'E') || (letter >= 'a' && letter <= 'e')) return true;
  return new_files && (letter == 'F' || letter == 'f' || letter == 'G' || letter == 'g');
}

/// "{F" and "{G" in a template other than the new-files list's own: a letter there.
void check_new_files_letters(const std::string& keyword, const std::string& path, Findings& findings) {
  std::optional<platform::TextReader> reader = platform::TextReader::open(path);
  if (!reader) return;
  for (int c = reader->get(); c != -1; c = reader->get()) {
    if (c != '{') continue;
    const std::size_t line = reader->line_number();
    const int letter = reader->get();
    if (letter == 'F' || letter == 'f' || letter == 'G' || letter == 'g') {
      const std::string shown(1, static_cast<char>(letter));
      findings.push_back({path, line, Severity::warning,
                          quoted("{" + shown) + " shows as " + quoted(shown) + ": {F (the new-files cut-off day) and {G "
                              "(NEWDAYS) are placeholders only in NEWHEADER and NEWFOOTER, not in " + keyword});
      return;  // once a template
    }
  }
}

/// "{A}" and the like on each line of a list template: the placeholder is "{" and its
/// letter, so a closing brace shows in the list.
void check_placeholders(const std::string& path, bool new_files, Findings& findings) {
  std::optional<platform::TextReader> reader = platform::TextReader::open(path);
  if (!reader) return;
  std::size_t line_reported = 0;
  std::string found;
  std::size_t found_line = 0;
  const auto flush = [&]() {
    if (found.empty()) return;
    findings.push_back({path, found_line, Severity::warning,
                        found + ": the closing brace shows in the list (a placeholder is \"{\" and its letter, "
                                "without a closing brace)"});
    line_reported = found_line;
    found.clear();
  };
  int c = reader->get();
  while (c != -1) {
    if (c != '{') {
      c = reader->get();
      continue;
    }
    const std::size_t line = reader->line_number();
    const int letter = reader->get();
    if (letter == -1) break;
    const bool placeholder = is_placeholder(letter, new_files);
    if (!placeholder) {  // the brace goes and the character stays, whatever it is
      c = reader->get();
      continue;
    }
    c = reader->get();
    if (c == '}' && line != line_reported) {
      if (line != found_line) flush();
      found_line = line;
      found += std::string(found.empty() ? "" : ", ") + quoted(std::string{'{', static_cast<char>(letter), '}'});
    }
  }
  flush();
}

void check_templates(const BoardReading& reading, std::vector<FileIdentity>& read_files, Findings& findings) {
  const RunSettings& s = reading.run_settings();
  // A template is copied into what the run publishes: one that is the base, the
  // settings or the area file would publish them. (The files read so far are those.)
  std::vector<FileIdentity> private_files = read_files;
  std::vector<FileIdentity> lists;
  for (const auto& [path, role] :
       {std::pair{&s.all_files, "the all-files list"}, std::pair{&s.new_files, "the new-files list"}}) {
    if (path->empty()) continue;
    if (const auto info = stat_of(platform::resolve_path(*path))) lists.push_back({info->st_dev, info->st_ino, role});
  }
  const std::array<Template, 8> templates = {{
      {"HEADER", &s.header, "the header", true},
      {"AREAHEADER", &s.area_header, "every area header", true},
      {"AREAFOOTER", &s.area_footer, "every area footer", true},
      {"FOOTER", &s.footer, "the footer", true},
      {"NEWHEADER", &s.new_header, "the new-files list's header", true, true},
      {"NEWFOOTER", &s.new_footer, "the new-files list's footer", true, true},
      {"WEBHEADER", &s.web_header, "the top of the web pages", false},
      {"WEBFOOTER", &s.web_footer, "the bottom of the web pages", false},
  }};
  for (const Template& t : templates) {
    if (t.path->empty()) continue;
    const std::size_t line = reading.line_of(t.keyword);
    check_choices(reading, t.keyword, *t.path, findings);
    OpenFailure failure = OpenFailure::other;
    std::optional<platform::TextReader> reader = platform::TextReader::open(*t.path, &failure);
    if (!reader) {
      findings.push_back({reading.settings_file, line, Severity::error,
                          std::string(t.keyword) + " " + *t.path + " cannot be read: " + why_not_opened(*t.path, failure) +
                              ": the list generator prints \"can`t open file " + *t.path + "\" and leaves out " +
                              t.section});
      continue;
    }
    reader.reset();
    const auto info = stat_of(platform::resolve_path(*t.path));
    if (info && !S_ISREG(info->st_mode)) {
      findings.push_back({reading.settings_file, line, Severity::error,
                          std::string(t.keyword) + " " + *t.path + " is " + kind_of(*info) +
                              ", not a regular file: the list generator waits for what it is given"});
      continue;
    }
    if (info) {
      // A list that is a list template is refused with the list (check_list); a web
      // template that is a list would copy it into every page.
      std::vector<FileIdentity> published = private_files;
      if (!t.placeholders) published.insert(published.end(), lists.begin(), lists.end());
      const auto same = std::find_if(published.begin(), published.end(), [&info](const FileIdentity& other) {
        return other.device == info->st_dev && other.inode == info->st_ino;
      });
      if (same != published.end()) {
        findings.push_back({reading.settings_file, line, Severity::error,
                            std::string(t.keyword) + " " + *t.path + " is " + same->role +
                                ": the list generator copies it into " +
                                (t.placeholders ? "the lists" : "every web page") + " as a template"});
        continue;
      }
    }
    // The list generator keeps a list off the list templates (the web pages are another matter).
    if (info && t.placeholders) read_files.push_back({info->st_dev, info->st_ino, "the " + std::string(t.keyword) + " template"});
    if (t.placeholders) {
      check_placeholders(*t.path, t.new_files, findings);
      if (!t.new_files) check_new_files_letters(t.keyword, *t.path, findings);
      check_ctrl_z(*t.path, *t.path, findings);
    }
  }
}

void check_base_directory(const BoardReading& reading, std::vector<FileIdentity>& read_files, Findings& findings) {
  const RunSettings& s = reading.run_settings();
  if (s.files_base.empty()) return;
  const std::size_t line = reading.line_of("FILESBASE");
  std::string directory = s.files_base;
  directory.pop_back();  // the backslash the reader appends
  check_choices(reading, "FILESBASE", directory, findings);
  const std::string host = platform::resolve_path(directory.empty() ? "\\" : directory);
  const auto info = stat_of(host);
  const auto add = [&](std::string text) {
    findings.push_back({reading.settings_file, line, Severity::error,
                        "FILESBASE " + directory + " " + std::move(text) +
                            ": the list generator stops with \"can't open file base\""});
  };
  if (!info) {
    const std::string where = where_translation_stops(directory);
    add("does not resolve: " + (where.empty() ? "there is no such directory" : where));
  } else if (!S_ISDIR(info->st_mode)) {
    add("is " + kind_of(*info) + ", not a directory");
  }
  if (const auto db = stat_of(database_host_path(s.files_base))) read_files.push_back({db->st_dev, db->st_ino, "the file base"});
}

void check_area_file_path(const BoardReading& reading, std::vector<FileIdentity>& read_files, Findings& findings) {
  const std::string& path = reading.run_settings().area_file_path;
  check_choices(reading, "FILESCONFIG", path, findings);
  if (!reading.areas.opened) {
    OpenFailure failure = OpenFailure::other;
    // A FIFO opens, but the list generator reads an area file only when it is regular.
    const bool opens = platform::TextReader::open(path, &failure).has_value();
    const auto info = stat_of(platform::resolve_path(path));
    const std::string why =
        opens && info ? "it is " + kind_of(*info) + ", not a regular file" : why_not_opened(path, failure);
    const std::size_t line = reading.line_of("FILESCONFIG");
    findings.push_back({reading.settings_file, line, Severity::error,
                        (line == 0 ? "the area file " + path + " (no FILESCONFIG, the default)" : "FILESCONFIG " + path) +
                            " cannot be read: " + why + ": the list generator stops with \"can't open area-file\""});
    return;
  }
  if (const auto info = stat_of(platform::resolve_path(path))) read_files.push_back({info->st_dev, info->st_ino, "the area file"});
  check_ctrl_z(area_file_name(reading), path, findings);
}

/// A list's path, or (`what` "a ZIP copy") a list's archive's.
void check_list(const BoardReading& reading, const char* keyword, const std::string& path,
                const std::vector<FileIdentity>& read_files, Findings& findings, const std::string& what = "a list") {
  const std::size_t line = reading.line_of(keyword);
  const auto add = [&](std::string text) {
    findings.push_back({reading.settings_file, line, Severity::error, std::string(keyword) + " " + path + " " + std::move(text)});
  };
  check_choices(reading, keyword, path, findings);
  const std::string host = platform::resolve_path(path);
  const std::string stop = " (\"can`t open file " + path + "\")";
  if (const std::string link = refused_link_words(path); !link.empty()) {
    add("cannot be written: " + link + ": the list generator stops" + stop);
    return;
  }
  if (host.empty() || host.back() == '/' || host.ends_with("/.") || host.ends_with("/..") || host == "." || host == "..") {
    add("names a directory, not a file: the list generator stops" + stop);
    return;
  }
  if (const auto info = stat_of(host)) {
    if (S_ISDIR(info->st_mode)) {
      add("is a directory: the list generator stops" + stop);
      return;
    }
    if (!S_ISREG(info->st_mode)) {
      add("is " + kind_of(*info) + ", not a regular file, which " + what +
          " does not replace: the list generator stops" + stop);
      return;
    }
    for (const FileIdentity& read : read_files) {
      if (read.device == info->st_dev && read.inode == info->st_ino) {
        add("is " + read.role + ", which " + what + " does not replace: the list generator stops" + stop);
        return;
      }
    }
  }
  const std::size_t slash = host.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : host.substr(0, slash);
  const auto dir_info = stat_of(directory);
  if (!dir_info || !S_ISDIR(dir_info->st_mode)) {
    const std::string where = where_translation_stops(path);
    add("has no directory to go to: " + (where.empty() ? display_directory(directory) + " is no directory" : where) +
        ": the list generator stops" + stop);
  } else if (access(directory.c_str(), W_OK | X_OK) != 0) {
    add("cannot be written: " + display_directory(directory) + " is not writable: the list generator stops" + stop);
  }
}

/// The lists' ZIP copies, written with their lists: paths as a list's, and never a
/// list of the run or the other copy.
void check_zip_copies(const BoardReading& reading, std::vector<FileIdentity> read_files, Findings& findings) {
  const RunSettings& s = reading.run_settings();
  struct Copy {
    const char* keyword;
    const std::string* path;
    const std::string* list;
  };
  const Copy copies[] = {{"ALLFILESZIP", &s.all_files_zip, &s.all_files}, {"NEWFILESZIP", &s.new_files_zip, &s.new_files}};
  struct Named {
    const char* keyword;
    const std::string* path;
    const char* role;
  };
  const Named lists[] = {{"ALLFILES", &s.all_files, "the all-files list"}, {"NEWFILES", &s.new_files, "the new-files list"}};
  for (const Named& list : lists) {
    if (list.path->empty()) continue;
    if (const auto info = stat_of(platform::resolve_path(*list.path))) read_files.push_back({info->st_dev, info->st_ino, list.role});
  }
  for (const Copy& copy : copies) {
    if (copy.path->empty() || copy.list->empty()) continue;  // written by no list (settings_findings.h)
    const std::string host = platform::resolve_path(*copy.path);
    const std::size_t line = reading.line_of(copy.keyword);
    const auto same_as = [&](const char* keyword, const std::string& other, const std::string& effect) {
      if (other.empty() || platform::resolve_path(other) != host) return false;
      findings.push_back({reading.settings_file, line, Severity::error,
                          std::string(copy.keyword) + " names the file of " + keyword + " (line " +
                              std::to_string(reading.line_of(keyword)) + "): " + effect});
      return true;
    };
    const std::string stop = "the list generator stops (\"can`t open file " + *copy.path + "\")";
    if (same_as("ALLFILES", s.all_files, stop) || same_as("NEWFILES", s.new_files, stop)) continue;
    if (copy.keyword == std::string("NEWFILESZIP") && !s.all_files.empty() &&
        same_as("ALLFILESZIP", s.all_files_zip, "the new-files list's copy replaces the all-files list's")) {
      continue;
    }
    check_list(reading, copy.keyword, *copy.path, read_files, findings, "a ZIP copy");
  }
}

/// The host path of the WEBFILES directory as the site takes it, without trailing
/// slashes ("/" stays).
std::string web_directory_host(const std::string& path) {
  std::string host = platform::resolve_path(path);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

/// WEBFILES must name an existing directory in which the run may create the hidden
/// directory where it writes the pages; true when it does.
bool check_web_directory(const BoardReading& reading, Findings& findings) {
  const std::string& path = reading.run_settings().web_files;
  const std::size_t line = reading.line_of("WEBFILES");
  const auto add = [&](std::string text, const char* message) {
    findings.push_back({reading.settings_file, line, Severity::error,
                        "WEBFILES " + path + " " + std::move(text) + ": the list generator stops with \"" + message +
                            " : " + path + "\""});
  };
  check_choices(reading, "WEBFILES", path, findings);
  if (const std::string link = refused_link_words(path); !link.empty()) {
    add("cannot be opened: " + link, "can't open web directory");
    return false;
  }
  const std::string host = web_directory_host(path);
  const auto info = stat_of(host);
  if (!info) {
    const std::string where = where_translation_stops(path);
    add("does not resolve: " + (where.empty() ? "there is no such directory" : where), "can't open web directory");
    return false;
  }
  if (!S_ISDIR(info->st_mode)) {
    add("is " + kind_of(*info) + ", not a directory", "can't open web directory");
    return false;
  }
  if (access(host.c_str(), W_OK | X_OK) != 0) {
    add("cannot be written: " + display_directory(host) + " is not writable", "can't write web directory");
    return false;
  }
  return true;
}

}  // namespace

void check_web_pages(const BoardReading& reading, const std::vector<std::string>& pages, Findings& findings) {
  const std::string& path = reading.run_settings().web_files;
  if (path.empty() || !check_web_directory(reading, findings)) return;
  // Each page replaces only a regular file, and one that would replace anything else
  // (a link too) fails the run.
  const std::string host = web_directory_host(path);
  for (const std::string& page : pages) {
    struct stat info {};
    const std::string page_path = (host == "/" ? std::string() : host) + "/" + page;
    if (lstat(page_path.c_str(), &info) != 0 || S_ISREG(info.st_mode)) continue;
    findings.push_back({reading.settings_file, reading.line_of("WEBFILES"), Severity::error,
                        "WEBFILES " + path + ": " + page + " is " + kind_of(info) +
                            ", which a page does not replace: the list generator stops (\"can't replace web pages in " +
                            path + " : a page's name is not a regular file\")"});
  }
}

std::string refused_link_words(std::string_view path) {
  platform::WalkFailure failure = platform::WalkFailure::none;
  platform::WalkDetail detail;
  if (platform::walk_path(platform::resolve_path(path), failure, &detail) ||
      failure != platform::WalkFailure::refused_link) {
    return "";
  }
  return display_directory(detail.refused_link) + " is a " + platform::refused_link_text(detail.link_owner);
}

std::string where_translation_stops(std::string_view path) {
  const platform::PathResolution resolution = platform::resolve_path_traced(path);
  if (resolution.unmatched_component.empty()) return "";
  return "nothing in " + display_directory(resolution.unmatched_directory) + " is named " +
         resolution.unmatched_component + " in any case";
}

void check_setting_paths(const BoardReading& reading, Findings& findings) {
  if (!reading.settings.opened) return;
  std::vector<FileIdentity> read_files;
  if (const auto info = stat_of(platform::resolve_path(reading.settings_file))) {
    read_files.push_back({info->st_dev, info->st_ino, "the settings file"});
  }
  check_ctrl_z(reading.settings_file, reading.settings_file, findings);
  check_base_directory(reading, read_files, findings);
  check_area_file_path(reading, read_files, findings);
  check_templates(reading, read_files, findings);
  const RunSettings& s = reading.run_settings();
  if (!s.all_files.empty()) check_list(reading, "ALLFILES", s.all_files, read_files, findings);
  if (!s.new_files.empty()) {
    check_list(reading, "NEWFILES", s.new_files, read_files, findings);
    if (!s.all_files.empty() && platform::resolve_path(s.all_files) == platform::resolve_path(s.new_files)) {
      findings.push_back({reading.settings_file, reading.line_of("NEWFILES"), Severity::error,
                          "NEWFILES names the file of ALLFILES (line " + std::to_string(reading.line_of("ALLFILES")) +
                              "): the new-files list replaces the all-files list"});
    }
  }
  check_zip_copies(reading, read_files, findings);
}
