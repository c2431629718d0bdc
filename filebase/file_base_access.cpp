#include "filebase/file_base_access.h"

FsysFileBase::~FsysFileBase() { close(); }

int FsysFileBase::open(const std::string& directory) {
  close();
  // The library takes a C string: a NUL byte would cut the directory short and open
  // another base than the one named, so such a name opens nothing.
  if (directory.find('\0') != std::string::npos) return 1;
  return FSYSOPEN(directory.c_str(), &handle_, 0);
}

void FsysFileBase::close() {
  if (handle_ != 0) FSYSCLOSE(handle_);
  handle_ = 0;
}

int FsysFileBase::list_first(std::int32_t area, std::uint32_t cutoff) {
  return FSYSLISTFIRST(handle_, area, 12, cutoff, "A");
}

int FsysFileBase::list_next() { return FSYSLISTNEXT(handle_); }

std::int32_t FsysFileBase::file_area() { return FSYSGETFILEAREA(handle_); }

std::int32_t FsysFileBase::listable() { return FSYSGETLISTABLE(handle_); }

std::int64_t FsysFileBase::file_size() { return FSYSGETFILESIZE(handle_); }

std::string_view FsysFileBase::file_name() {
  return {name_.data(), static_cast<std::size_t>(FSYSGETFILENAME(handle_, name_.data()))};
}

std::uint32_t FsysFileBase::file_date() {
  std::uint32_t date = 0;
  FSYSGETFILEDATE(handle_, &date);
  return date;
}

std::string_view FsysFileBase::description() {
  return {description_.data(), static_cast<std::size_t>(FSYSGETFILEDESCRIPTION(handle_, description_.data()))};
}

std::string_view FsysFileBase::uploader() {
  // The result is the name, at most 59 characters, never null; it may or may not be the
  // buffer itself, and stays valid until the next call either way.
  return FSYSGETUPLOADER(handle_, uploader_.data());
}

std::int32_t FsysFileBase::downloads() { return FSYSGETTIMESDL(handle_); }
