/*
 * Carries the calls of the interface to the fSys library on the one handle that this object holds.
 * An open call obtains the handle, list_first and list_next move it from file to file, and the
 * getters read the file on which it stands. With several readers this object is reader 0 and owns
 * the others, each with a handle of its own, so closing it closes them all.
 */
#include "filebase/file_base_access.h"

FsysFileBase::~FsysFileBase() { close(); }

int FsysFileBase::open(const std::string& directory) {
  close();
  // The library takes a C string: a NUL byte would cut the directory short and open
  // another base than the one named, so such a name opens nothing.
  if (directory.find('\0') != std::string::npos) return 1;
  // A failed FSYSOPEN leaves handle_ at 0, so readers() then reports a closed base.
  return FSYSOPEN(directory.c_str(), &handle_, 0);
}

int FsysFileBase::open_readers(const std::string& directory, int count) {
  if (count <= 1) return open(directory);
  close();
  if (directory.find('\0') != std::string::npos) return 1;
  std::vector<FileBaseHandle> handles(static_cast<std::size_t>(count));
  int opened = 0;
  const int result = FSYSOPENREADERS(directory.c_str(), handles.data(), count, &opened);
  // On an error the library has handed out no handle, so there is nothing to close here.
  if (result != 0) return result;
  handle_ = handles[0];
  // The library may open fewer readers than asked: with count 4 and opened 2, only handles[1] is
  // taken over, as reader(1).
  for (int i = 1; i < opened; ++i) {
    more_readers_.push_back(std::make_unique<FsysFileBase>());
    more_readers_.back()->handle_ = handles[static_cast<std::size_t>(i)];
  }
  return 0;
}

int FsysFileBase::readers() const { return handle_ == 0 ? 0 : 1 + static_cast<int>(more_readers_.size()); }

FileBaseAccess& FsysFileBase::reader(int index) {
  // The index must be below readers(); reader(1) is more_readers_[0].
  return index == 0 ? *this : *more_readers_[static_cast<std::size_t>(index - 1)];
}

void FsysFileBase::close() {
  more_readers_.clear();
  if (handle_ != 0) FSYSCLOSE(handle_);
  // The zero makes a second close harmless, such as the destructor's after an explicit one.
  handle_ = 0;
}

void FsysFileBase::mark_newer(std::uint32_t cutoff) { FSYSMARKNEWER(handle_, cutoff); }

bool FsysFileBase::newer() { return FSYSISNEWER(handle_) == 1; }

int FsysFileBase::list_first(std::int32_t area, std::uint32_t cutoff) {
  // The library ignores the 12 and the "A"; files come in the order of their ids.
  return FSYSLISTFIRST(handle_, area, 12, cutoff, "A");
}

int FsysFileBase::list_next() { return FSYSLISTNEXT(handle_); }

std::int32_t FsysFileBase::file_area() { return FSYSGETFILEAREA(handle_); }

std::int32_t FsysFileBase::listable() { return FSYSGETLISTABLE(handle_); }

std::int64_t FsysFileBase::file_size() { return FSYSGETFILESIZE(handle_); }

std::string_view FsysFileBase::whole_file_name() {
  const char* text = nullptr;
  const int size = FSYSGETWHOLEFILENAME(handle_, &text);
  return size > 0 ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

std::string_view FsysFileBase::whole_description() {
  const char* text = nullptr;
  const int size = FSYSGETWHOLEFILEDESCRIPTION(handle_, &text);
  return size > 0 ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}

std::string_view FsysFileBase::file_name() {
  // The length returned is that of the text after cutting it to the buffer, so the view needs no
  // search for its end.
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

// Clamped to 32 bits: 3000000000 comes back as 2147483647, while whole_downloads() gives it in
// full.
std::int32_t FsysFileBase::downloads() { return FSYSGETTIMESDL(handle_); }

std::int64_t FsysFileBase::whole_downloads() { return FSYSGETWHOLETIMESDL(handle_); }

// The first call may switch the listing to a statement with more columns at the same row; if that
// fails, the result is 0 and list_next reports a read error.
std::int64_t FsysFileBase::uploaded() { return FSYSGETUPLOADED(handle_); }

std::string_view FsysFileBase::file_directory() {
  const char* text = nullptr;
  const int size = FSYSGETFILEDIRECTORY(handle_, &text);
  return size > 0 ? std::string_view(text, static_cast<std::size_t>(size)) : std::string_view();
}
