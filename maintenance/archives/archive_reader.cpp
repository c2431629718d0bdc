#include "maintenance/archives/archive_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "maintenance/archives/archive_signature.h"
#include "maintenance/archives/library_reading.h"
#include "maintenance/archives/helper_reading.h"

namespace {

using Outcome = ArchiveContents::Outcome;

class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

std::string name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The file's first bytes, as many as archive_signature wants.
std::string head_of(int fd) {
  std::string head(kSignatureBytes, '\0');
  std::size_t have = 0;
  while (have < head.size()) {
    const ssize_t got = pread(fd, head.data() + have, head.size() - have, static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  head.resize(have);
  return head;
}

}  // namespace

ArchiveReader::ArchiveReader(ArchiveTools tools) : tools_(std::move(tools)) {}

ArchiveContents ArchiveReader::read(const std::string& path, bool want_date) {
  ArchiveContents contents;
  const std::string name = name_of(path);
  const OpenFile file(path);
  struct stat status {};
  if (file.fd() < 0 || fstat(file.fd(), &status) != 0 || !S_ISREG(status.st_mode)) {
    const std::string reason = file.fd() < 0 ? std::strerror(errno) : "not a regular file";
    if (archive_signature({}, name) == ArchiveSignature::named_like_archive) {
      contents.outcome = Outcome::broken_archive;
      contents.reason = "cannot be opened: " + reason;
    }
    return contents;
  }
  const ArchiveSignature signature = archive_signature(head_of(file.fd()), name);
  switch (signature) {
    case ArchiveSignature::none:
      return contents;
    case ArchiveSignature::named_like_archive:
      contents.outcome = Outcome::broken_archive;
      contents.reason = "its content is no archive of a known format";
      return contents;
    case ArchiveSignature::archive:
    case ArchiveSignature::program:
    case ArchiveSignature::may_hold_archive:
      break;
  }

  LibraryReading library = read_with_library(file.fd(), want_date, tools_.library_time);
  const bool helpers = !tools_.lsar.empty() && !tools_.unar.empty();
  if (library.archive == LibraryReading::Archive::read) {
    contents.newest_date = library.newest_date;
    switch (library.diz) {
      case LibraryReading::Diz::none:
        contents.outcome = Outcome::none;
        return contents;
      case LibraryReading::Diz::found:
        set_description(contents, library.text, library.text_cut);
        return contents;
      case LibraryReading::Diz::encrypted:
        contents.outcome = Outcome::member_unusable;
        contents.reason = library.reason;
        return contents;
      case LibraryReading::Diz::unusable:
        break;
    }
    // A member stored with a method that the library lacks.
    if (library.format == LibraryReading::Format::zip) {
      if (std::optional<ArchiveContents> unzipped = unpack_with_unzip(tools_, path, library.diz_name)) {
        unzipped->newest_date = library.newest_date;
        return *unzipped;
      }
    }
    if (!helpers) {
      contents.outcome = Outcome::needs_unar;
      contents.reason = library.reason;
      went_without_unar(path);
      return contents;
    }
    ArchiveContents helped = read_with_helpers(tools_, path, false);
    helped.newest_date = library.newest_date;
    if (helped.outcome != Outcome::found) {
      helped.outcome = Outcome::member_unusable;
      helped.reason = library.reason + "; " + helped.reason;
    }
    return helped;
  }

  // The library cannot read the file. Damage is final, except in a RAR, of which the
  // library lacks parts (old versions, some methods), and in a program, which the
  // library may take for an archive it is not.
  const bool damaged = library.archive == LibraryReading::Archive::damaged;
  if (damaged && library.format != LibraryReading::Format::rar && signature != ArchiveSignature::program) {
    contents.outcome = Outcome::broken_archive;
    contents.reason = library.reason;
    return contents;
  }
  if (signature == ArchiveSignature::may_hold_archive) return contents;
  if (!helpers) {
    if (signature == ArchiveSignature::program) return contents;
    contents.outcome = Outcome::needs_unar;
    contents.reason = library.reason;
    went_without_unar(path);
    return contents;
  }
  ArchiveContents helped = read_with_helpers(tools_, path, want_date);
  if (signature == ArchiveSignature::program) {
    // A program that no reader reads, or that makes lsar fail, is simply a program.
    if (helped.outcome == Outcome::broken_archive && library.archive == LibraryReading::Archive::unrecognised) {
      return ArchiveContents{};
    }
  } else if (helped.outcome == Outcome::not_an_archive) {
    helped.outcome = Outcome::broken_archive;
    helped.reason = library.reason;
  }
  return helped;
}

void ArchiveReader::went_without_unar(const std::string& path) {
  const std::lock_guard<std::mutex> lock(without_unar_mutex_);
  without_unar_.push_back(path);
}

std::vector<std::string> ArchiveReader::without_unar() const {
  std::vector<std::string> paths;
  {
    const std::lock_guard<std::mutex> lock(without_unar_mutex_);
    paths = without_unar_;
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

void ArchiveReader::report(Console& console) const {
  const std::vector<std::string> paths = without_unar();
  if (paths.empty()) return;
  std::string line = "unar is not installed (Debian package unar); without it, no FILE_ID.DIZ or date was read from";
  for (std::size_t i = 0; i < paths.size(); ++i) line += (i == 0 ? " " : ", ") + paths[i];
  console.warning(line);
}
