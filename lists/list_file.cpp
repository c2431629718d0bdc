#include "lists/list_file.h"

#include <algorithm>
#include <utility>

#include "platform/path_resolver.h"

std::string ListFile::member_name(const std::string& list_path) {
  const std::string host = platform::resolve_path(list_path);
  return host.substr(host.rfind('/') + 1);
}

std::optional<ListFile> ListFile::create(const Paths& paths, int threads, std::string& failed_path) {
  ListFile file;
  file.list_path_ = paths.list;
  file.archive_path_ = paths.archive;
  std::vector<std::string> archive_keep;
  if (!paths.archive.empty()) {
    // An archive never replaces a list of the run, also one that is not there yet.
    const std::string host = platform::resolve_path(paths.archive);
    archive_keep = paths.keep;
    archive_keep.insert(archive_keep.end(), paths.other_lists.begin(), paths.other_lists.end());
    archive_keep.push_back(platform::resolve_path(paths.list));
    if (std::find(archive_keep.begin(), archive_keep.end(), host) != archive_keep.end()) {
      failed_path = paths.archive;
      return std::nullopt;
    }
  }
  std::optional<platform::ListFileWriter> text = platform::ListFileWriter::create(paths.list, paths.keep);
  if (!text) {
    failed_path = paths.list;
    return std::nullopt;
  }
  file.text_ = std::make_unique<platform::ListFileWriter>(std::move(*text));
  if (!paths.archive.empty()) {
    std::optional<platform::ListArchiveWriter> archive =
        platform::ListArchiveWriter::create(paths.archive, member_name(paths.list), archive_keep, threads);
    if (!archive) {
      failed_path = paths.archive;
      return std::nullopt;  // the new list file is discarded with `file`
    }
    file.archive_ = std::make_unique<platform::ListArchiveWriter>(std::move(*archive));
    platform::ListArchiveWriter* const copy = file.archive_.get();
    file.text_->copy_to([copy](std::string_view bytes) { return copy->add(bytes); });
  }
  return file;
}

const std::string& ListFile::failed_path() const {
  return archive_ && archive_->failed() ? archive_path_ : list_path_;
}

bool ListFile::commit(std::string_view description, const platform::LocalTime& begun) {
  // Both complete and synced first (the list's last bytes reach the archive as the
  // list is flushed); then the list is renamed into place, and its archive after it.
  if (!text_->prepare()) return false;
  if (archive_ && !archive_->finish(description, begun)) return false;
  if (!text_->put_in_place()) return false;
  return !archive_ || archive_->put_in_place();
}
