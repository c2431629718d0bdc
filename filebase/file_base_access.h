#pragma once
// The narrow interface through which the list writer reads one file base. The real one
// (FsysFileBase) forwards each call to the library function named beside it; tests use
// a fake.
//
// The texts (name, description, uploader) are views into storage of the object itself:
// each stays valid until the same getter is called again, the object positions
// (list_first, list_next) or is closed, so that listing a file copies each text once,
// from the database into the library's buffer, and no further.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "filebase/fsys.h"

class FileBaseAccess {
 public:
  virtual ~FileBaseAccess() = default;
  virtual int open(const std::string& directory) = 0;                              // FSYSOPEN
  /// Opens the base with up to `count` readers that all read one moment of it: this
  /// object and reader(1) to reader(readers() - 1), each for one thread at a time.
  /// With a count of 1 it is open().                                                 FSYSOPENREADERS
  virtual int open_readers(const std::string& directory, int count) = 0;
  /// The open readers: 1 after open(), 0 when closed.
  virtual int readers() const = 0;
  /// Reader `index` (0: this object), valid until close().
  virtual FileBaseAccess& reader(int index) = 0;
  /// Closes every reader.                                                           FSYSCLOSE
  virtual void close() = 0;
  /// From the next list_first on, newer() tells whether the file is newer than
  /// `cutoff`, as the library decides it.                                           FSYSMARKNEWER
  virtual void mark_newer(std::uint32_t cutoff) = 0;
  virtual bool newer() = 0;                                                        // FSYSISNEWER
  virtual int list_first(std::int32_t area, std::uint32_t cutoff) = 0;             // FSYSLISTFIRST
  virtual int list_next() = 0;                                                     // FSYSLISTNEXT
  virtual std::int32_t file_area() = 0;                                            // FSYSGETFILEAREA
  virtual std::int32_t listable() = 0;                                             // FSYSGETLISTABLE
  virtual std::int64_t file_size() = 0;                                            // FSYSGETFILESIZE
  virtual std::string_view file_name() = 0;                                        // FSYSGETFILENAME
  virtual std::string_view whole_file_name() = 0;                                  // FSYSGETWHOLEFILENAME
  virtual std::uint32_t file_date() = 0;                                           // FSYSGETFILEDATE
  virtual std::string_view description() = 0;                                      // FSYSGETFILEDESCRIPTION
  virtual std::string_view whole_description() = 0;                                // FSYSGETWHOLEFILEDESCRIPTION
  virtual std::string_view uploader() = 0;                                         // FSYSGETUPLOADER
  virtual std::int32_t downloads() = 0;                                            // FSYSGETTIMESDL
  virtual std::int64_t whole_downloads() = 0;                                      // FSYSGETWHOLETIMESDL
  virtual std::int64_t uploaded() = 0;                                             // FSYSGETUPLOADED
  virtual std::string_view file_directory() = 0;                                   // FSYSGETFILEDIRECTORY
};

/// The file base as the library gives it, on one handle per open().
/// Closes its base when destroyed; not copyable, since it owns the handle.
class FsysFileBase final : public FileBaseAccess {
 public:
  FsysFileBase() = default;
  FsysFileBase(const FsysFileBase&) = delete;
  FsysFileBase& operator=(const FsysFileBase&) = delete;
  ~FsysFileBase() override;

  /// Opens `directory`; a base that this object still had open is closed first.
  int open(const std::string& directory) override;
  int open_readers(const std::string& directory, int count) override;
  int readers() const override;
  FileBaseAccess& reader(int index) override;
  void close() override;
  void mark_newer(std::uint32_t cutoff) override;
  bool newer() override;
  int list_first(std::int32_t area, std::uint32_t cutoff) override;
  int list_next() override;
  std::int32_t file_area() override;
  std::int32_t listable() override;
  std::int64_t file_size() override;
  std::string_view file_name() override;
  std::string_view whole_file_name() override;
  std::uint32_t file_date() override;
  std::string_view description() override;
  std::string_view whole_description() override;
  std::string_view uploader() override;
  std::int32_t downloads() override;
  std::int64_t whole_downloads() override;
  std::int64_t uploaded() override;
  std::string_view file_directory() override;

 private:
  FileBaseHandle handle_ = 0;
  std::vector<std::unique_ptr<FsysFileBase>> more_readers_;  // reader(1) on
  // The caller's buffers of the three text getters, one each, since the views of one
  // file's texts are used together.
  std::array<char, kFileNameBufferSize> name_{};
  std::array<char, kDescriptionBufferSize> description_{};
  std::array<char, kUploaderBufferSize> uploader_{};
};
