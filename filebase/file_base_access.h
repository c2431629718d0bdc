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
#include <string>
#include <string_view>

#include "filebase/fsys.h"

class FileBaseAccess {
 public:
  virtual ~FileBaseAccess() = default;
  virtual int open(const std::string& directory) = 0;                              // FSYSOPEN
  virtual void close() = 0;                                                        // FSYSCLOSE
  virtual int list_first(std::int32_t area, std::uint32_t cutoff) = 0;             // FSYSLISTFIRST
  virtual int list_next() = 0;                                                     // FSYSLISTNEXT
  virtual std::int32_t file_area() = 0;                                            // FSYSGETFILEAREA
  virtual std::int32_t listable() = 0;                                             // FSYSGETLISTABLE
  virtual std::int64_t file_size() = 0;                                            // FSYSGETFILESIZE
  virtual std::string_view file_name() = 0;                                        // FSYSGETFILENAME
  virtual std::uint32_t file_date() = 0;                                           // FSYSGETFILEDATE
  virtual std::string_view description() = 0;                                      // FSYSGETFILEDESCRIPTION
  virtual std::string_view uploader() = 0;                                         // FSYSGETUPLOADER
  virtual std::int32_t downloads() = 0;                                            // FSYSGETTIMESDL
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
  void close() override;
  int list_first(std::int32_t area, std::uint32_t cutoff) override;
  int list_next() override;
  std::int32_t file_area() override;
  std::int32_t listable() override;
  std::int64_t file_size() override;
  std::string_view file_name() override;
  std::uint32_t file_date() override;
  std::string_view description() override;
  std::string_view uploader() override;
  std::int32_t downloads() override;

 private:
  FileBaseHandle handle_ = 0;
  // The caller's buffers of the three text getters, one each, since the views of one
  // file's texts are used together.
  std::array<char, kFileNameBufferSize> name_{};
  std::array<char, kDescriptionBufferSize> description_{};
  std::array<char, kUploaderBufferSize> uploader_{};
};
