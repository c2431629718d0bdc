/*
 * Decides from a file's first bytes and its name whether a reader process has to look at it, and
 * collects the paths whose reading lacked unar. Both examine() and read() go through examined(),
 * which either fills `known` with a final answer or leaves it empty. In the latter case read()
 * hands the still open descriptor and the signature to the reader processes. The list of paths is
 * the state that concurrent reads share here, and a mutex guards it until report() turns it into
 * one warning.
 */
#include "maintenance/archives/archive_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "maintenance/archives/archive_signature.h"
#include "platform/safe_path_walk.h"

namespace {

using Outcome = ArchiveContents::Outcome;

std::string name_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The file's first bytes, as many as archive_signature wants.
std::string head_of(int fd) {
  std::string head(kSignatureBytes, '\0');
  std::size_t have = 0;
  // pread may return less than asked, so the loop goes on from `have`. An error or the end of the
  // file ends it, and a short file gives a short head, an empty one an empty string.
  while (have < head.size()) {
    const ssize_t got = pread(fd, head.data() + have, head.size() - have, static_cast<off_t>(have));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  head.resize(have);
  return head;
}

/// Whether the file has an ISO image's mark where an image has it.
bool has_iso_mark(int fd) {
  char mark[kIsoMark.size()];
  // A file that ends before or within the mark gives a smaller count and so has no mark.
  return pread(fd, mark, sizeof mark, static_cast<off_t>(kIsoMarkOffset)) == static_cast<ssize_t>(sizeof mark) &&
         std::string_view(mark, sizeof mark) == kIsoMark;
}

}  // namespace

// readers_ is built from tools_, not from the moved-from parameter; this relies on tools_ being
// declared before readers_ in the class.
ArchiveReader::ArchiveReader(ArchiveTools tools) : tools_(std::move(tools)), readers_(tools_) {}

namespace {

/// The file, opened as an import opens what it reads, and what its first bytes say.
struct ExaminedFile {
  platform::OpenedPath file;
  ArchiveSignature signature = ArchiveSignature::none;
  std::optional<ArchiveContents> known;  ///< all there is to tell, when no reader is needed
};

ExaminedFile examined(int directory, const std::string& name) {
  ExaminedFile examined;
  const std::string file_name = name_of(name);
  examined.file = platform::open_path_at(directory, name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  struct stat status {};
  // Starts as a default answer, which stands for a plain file (not_an_archive); the branches below
  // change it to a broken archive or take it away.
  ArchiveContents& known = examined.known.emplace();
  if (!examined.file.ok() || fstat(examined.file.fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
    const std::string reason = !examined.file.ok() ? examined.file.reason(name) : "not a regular file";
    // With no bytes to judge, the name alone decides: a missing MISSING.ZIP is a broken archive,
    // while an unopenable README.TXT keeps the default answer.
    if (archive_signature({}, file_name) == ArchiveSignature::named_like_archive) {
      known.outcome = Outcome::broken_archive;
      known.reason = "cannot be opened: " + reason;
    }
    return examined;
  }
  const std::string head = head_of(examined.file.fd.get());
  examined.signature = archive_signature(head, file_name);
  if (named_like_iso_image_only(head, file_name) && !has_iso_mark(examined.file.fd.get())) {
    return examined;  // named like an image, which it is not: nothing for a reader
  }
  switch (examined.signature) {
    case ArchiveSignature::none:
      break;
    case ArchiveSignature::named_like_archive:
      known.outcome = Outcome::broken_archive;
      known.reason = "its content is no archive of a known format";
      break;
    case ArchiveSignature::archive:
    case ArchiveSignature::program:
    case ArchiveSignature::may_hold_archive:
      // An empty `known` is what tells read() to go on to a reader, and makes examine() return
      // nullopt.
      examined.known.reset();
      break;
  }
  return examined;
}

}  // namespace

std::optional<ArchiveContents> ArchiveReader::examine(int directory, const std::string& name) const {
  return examined(directory, name).known;
}

ArchiveContents ArchiveReader::read(int directory, const std::string& name, const std::string& path, bool want_date) {
  ExaminedFile file = examined(directory, name);
  if (file.known) return *file.known;
  // `file` owns the descriptor, so it must outlive this call.
  ArchiveContents contents = readers_.read(file.file.fd.get(), file.signature, want_date);
  if (contents.outcome == Outcome::needs_unar) went_without_unar(path);
  return contents;
}

void ArchiveReader::went_without_unar(const std::string& path) {
  const std::lock_guard<std::mutex> lock(without_unar_mutex_);
  without_unar_.push_back(path);
}

std::vector<std::string> ArchiveReader::without_unar() const {
  std::vector<std::string> paths;
  {
    // The lock covers just the copy; sorting works on the copy, so concurrent reads aren't held
    // up. A path read twice is listed twice.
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
