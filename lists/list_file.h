#pragma once
// The file of one list and, when the settings ask for one, its ZIP copy, which are
// created together when the list begins, written together (every byte that the list's
// writer writes goes into the archive as well) and put in place together: the list
// and its archive are both complete on disk before either replaces its old file, and
// when either fails, both old files stay.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/list_archive_writer.h"
#include "platform/list_file_writer.h"
#include "platform/local_time.h"

class ListFile {
 public:
  /// What a list's file is made from.
  struct Paths {
    std::string list;                     // the list's path as the settings give it
    std::string archive;                  // its ZIP copy's; empty: none
    std::vector<std::string> keep;        // host paths that the list must not replace
    std::vector<std::string> other_lists; // host paths that its archive must not replace either
  };

  /// The new list file and its archive (deflated on `threads` threads). None when
  /// either cannot be created; `failed_path` then names it.
  static std::optional<ListFile> create(const Paths& paths, int threads, std::string& failed_path);

  /// The list's text goes here.
  platform::ListFileWriter& text() { return *text_; }

  /// The path to name when writing failed: the archive's when the archive failed.
  const std::string& failed_path() const;

  /// Puts the list and its archive in place, the archive's FILE_ID.DIZ holding
  /// `description` and its members dated `begun`, when the list was begun. False on
  /// any failure (failed_path() names it).
  bool commit(std::string_view description, const platform::LocalTime& begun);

  /// The name under which the archive holds the list: its file name in the directory
  /// where it is written.
  static std::string member_name(const std::string& list_path);

 private:
  ListFile() = default;

  std::string list_path_;
  std::string archive_path_;
  // Held by pointer: the list's writer hands its bytes to the archive from then on.
  std::unique_ptr<platform::ListArchiveWriter> archive_;
  std::unique_ptr<platform::ListFileWriter> text_;  // after the archive: goes first
};
