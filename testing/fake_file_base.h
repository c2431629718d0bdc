#pragma once
// A file base held in memory for the tests of the list writer, its walk and the check's
// counts of the lists. It positions like the library: list_first stands on the first
// file (in base order, which is by area) of the requested area or a later one that is
// newer than the cut-off, and list_next on the next newer file, whatever its area.
// Every call is recorded by its library name. Its texts are views of `files`, valid
// while that vector is not changed. open_readers gives up to `max_readers` readers of
// the same files; each further reader records its own calls, and may be used on a
// thread of its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/file_base_access.h"

struct FakeFile {
  std::int32_t area = 0;
  std::string name;
  std::uint32_t date = 0;
  std::int64_t size = 0;
  std::string uploader;
  std::int32_t downloads = 0;
  std::int32_t listable = 1;
  std::string description;
  std::uint32_t uploaded = 1;  // seconds since 1970; listed when later than the cut-off
};

class FakeFileBase final : public FileBaseAccess {
 public:
  std::vector<FakeFile> files;
  /// The directory of each file below its import root, by its place in `files`
  /// (none: the top).
  std::vector<std::string> directories;
  int open_result = 0;
  /// The positioning call (list_first or list_next, counted from 1) that fails with
  /// a read error; 0: none fails.
  int failing_positioning_call = 0;
  std::vector<std::string> calls;

  int max_readers = 16;
  std::vector<std::unique_ptr<FakeFileBase>> more_readers;

  int open(const std::string& directory) override {
    calls.push_back("FSYSOPEN " + directory);
    open_ = open_result == 0;
    return open_result;
  }
  int open_readers(const std::string& directory, int count) override {
    if (count <= 1) return open(directory);
    calls.push_back("FSYSOPENREADERS " + directory + " " + std::to_string(count));
    open_ = open_result == 0;
    more_readers.clear();
    for (int i = 1; open_ && i < std::min(count, max_readers); ++i) {
      auto more = std::make_unique<FakeFileBase>();
      more->source_ = &files;
      more->directories_source_ = &directories;
      more->failing_positioning_call = failing_positioning_call;
      more->open_ = true;
      more_readers.push_back(std::move(more));
    }
    return open_result;
  }
  int readers() const override { return open_ ? 1 + static_cast<int>(more_readers.size()) : 0; }
  FileBaseAccess& reader(int index) override {
    return index == 0 ? static_cast<FileBaseAccess&>(*this) : *more_readers[static_cast<std::size_t>(index - 1)];
  }
  void close() override {
    calls.push_back("FSYSCLOSE");
    open_ = false;
  }
  void mark_newer(std::uint32_t cutoff) override {
    calls.push_back("FSYSMARKNEWER " + std::to_string(cutoff));
    newer_cutoff_ = cutoff;
  }
  bool newer() override {
    calls.push_back("FSYSISNEWER");
    return current_ < source().size() && (newer_cutoff_ == 0 || source()[current_].uploaded > newer_cutoff_);
  }
  int list_first(std::int32_t area, std::uint32_t cutoff) override {
    calls.push_back("FSYSLISTFIRST " + std::to_string(area) + " " + std::to_string(cutoff));
    cutoff_ = cutoff;
    if (positioning_fails()) return kFsysReadError;
    for (current_ = 0; current_ < source().size(); ++current_) {
      if (source()[current_].area >= area && source()[current_].uploaded > cutoff_) return 0;
    }
    return kFsysNoMoreFiles;
  }
  int list_next() override {
    calls.push_back("FSYSLISTNEXT");
    if (positioning_fails()) return kFsysReadError;
    if (current_ >= source().size()) return kFsysNoMoreFiles;
    for (++current_; current_ < source().size(); ++current_) {
      if (source()[current_].uploaded > cutoff_) return 0;
    }
    return kFsysNoMoreFiles;
  }
  std::int32_t file_area() override {
    return called("FSYSGETFILEAREA", current_ < source().size() ? source()[current_].area : -1);
  }
  std::int32_t listable() override { return called("FSYSGETLISTABLE", current().listable); }
  std::int64_t file_size() override { return called("FSYSGETFILESIZE", current().size); }
  std::string_view file_name() override { return called<std::string_view>("FSYSGETFILENAME", current().name); }
  std::string_view whole_file_name() override {
    return called<std::string_view>("FSYSGETWHOLEFILENAME", current().name);
  }
  std::uint32_t file_date() override { return called("FSYSGETFILEDATE", current().date); }
  std::string_view description() override {
    return called<std::string_view>("FSYSGETFILEDESCRIPTION", current().description);
  }
  std::string_view whole_description() override {
    return called<std::string_view>("FSYSGETWHOLEFILEDESCRIPTION", current().description);
  }
  std::string_view uploader() override { return called<std::string_view>("FSYSGETUPLOADER", current().uploader); }
  std::int32_t downloads() override { return called("FSYSGETTIMESDL", current().downloads); }
  std::int64_t whole_downloads() override { return called<std::int64_t>("FSYSGETWHOLETIMESDL", current().downloads); }
  std::int64_t uploaded() override { return called<std::int64_t>("FSYSGETUPLOADED", current().uploaded); }
  std::string_view file_directory() override {
    const std::vector<std::string>& all = directories_source_ != nullptr ? *directories_source_ : directories;
    return called<std::string_view>("FSYSGETFILEDIRECTORY",
                                    current_ < all.size() ? std::string_view(all[current_]) : std::string_view());
  }

 private:
  /// Records the call and gives its result.
  template <typename Result>
  Result called(const char* call, Result result) {
    calls.emplace_back(call);
    return result;
  }
  bool positioning_fails() { return ++positioning_calls_ == failing_positioning_call; }
  const std::vector<FakeFile>& source() const { return source_ != nullptr ? *source_ : files; }
  const FakeFile& current() const { return current_ < source().size() ? source()[current_] : none_; }

  const std::vector<FakeFile>* source_ = nullptr;  // a further reader's: the first one's files
  const std::vector<std::string>* directories_source_ = nullptr;
  bool open_ = false;
  std::uint32_t newer_cutoff_ = 0;

  std::size_t current_ = 0;
  std::uint32_t cutoff_ = 0;
  int positioning_calls_ = 0;
  FakeFile none_;
};
