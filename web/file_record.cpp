/*
 * Turns a file's values into a flat record of bytes and back. The record is sized first, so the
 * string grows once and is then filled in place; on the way back its length is worked out from the
 * bytes at hand before anything is parsed. Size sum, writer and reader each spell out the same
 * layout, so a changed field has to be changed in all of them.
 */
#include "web/file_record.h"

#include <cstring>

#include "web/byte_order.h"

namespace web {
namespace {

// Date 4, size 8, downloads 8, upload time 8, flag 1: 29 bytes.
constexpr std::size_t kNumbers = 4 + 8 + 8 + 8 + 1;

std::string_view whole_name(const FileBlockValues& values) {
  return values.whole_name.empty() ? values.name : values.whole_name;
}
std::string_view whole_description(const FileBlockValues& values) {
  return values.whole_description.empty() ? values.description : values.whole_description;
}

char* put_text(char* out, std::string_view text) {
  out = put_little_endian(out, static_cast<std::uint32_t>(text.size()));
  // An empty view may hold a null pointer, which memcpy must not be given even for a size of 0.
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

template <typename T>
T number_at(std::string_view bytes, std::size_t at) {
  return little_endian_at<T>(bytes.data() + at);
}

}  // namespace

std::size_t file_record_size(const FileBlockValues& values) {
  return 4 * 4 + whole_name(values).size() + whole_description(values).size() + values.uploader.size() +
         values.directory.size() + kNumbers;
}

void write_file_record(char* out, const FileBlockValues& values, bool newer) {
  out = put_text(out, whole_name(values));
  out = put_text(out, whole_description(values));
  out = put_text(out, values.uploader);
  out = put_text(out, values.directory);
  out = put_little_endian(out, values.packed_date);
  out = put_little_endian(out, values.size);
  out = put_little_endian(out, values.whole_downloads.value_or(values.downloads));
  out = put_little_endian(out, values.uploaded);
  *out = newer ? '\1' : '\0';
}

void append_file_record(std::string& out, const FileBlockValues& values, bool newer) {
  // Kept as an offset, since resize may move the bytes.
  const std::size_t at = out.size();
  out.resize(at + file_record_size(values));
  write_file_record(out.data() + at, values, newer);
}

std::size_t FileRecordReader::record_size(std::string_view bytes) {
  const std::size_t size = wanted(bytes);
  // 0 cannot be a real size: four empty texts still make 16 + 29 = 45 bytes.
  return size <= bytes.size() ? size : 0;
}

std::size_t FileRecordReader::wanted(std::string_view bytes) {
  std::size_t at = 0;
  for (int text = 0; text < 4; ++text) {
    // Given 4 bytes that hold the length 5, the first round moves to 9 and the second asks for 13.
    // The answer exceeds the bytes at hand, so feed gains on each call.
    if (bytes.size() < at + 4) return at + 4;
    at += 4 + number_at<std::uint32_t>(bytes, at);
  }
  return at + kNumbers;
}

// Needs a whole record, as no length is checked here. The texts view its bytes and last only as
// long as those do: feed clears its buffer after the callback.
FileRecord FileRecordReader::parse(std::string_view record) {
  std::string_view texts[4];
  std::size_t at = 0;
  for (std::string_view& text : texts) {
    const auto size = number_at<std::uint32_t>(record, at);
    text = record.substr(at + 4, size);
    at += 4 + size;
  }
  FileRecord file;
  // One name was stored, so both fields get it, and writing these values again gives the same
  // bytes.
  file.values.name = file.values.whole_name = texts[0];
  file.values.description = file.values.whole_description = texts[1];
  file.values.uploader = texts[2];
  file.values.directory = texts[3];
  file.values.packed_date = number_at<std::uint32_t>(record, at);
  file.values.size = number_at<std::int64_t>(record, at + 4);
  file.values.whole_downloads = number_at<std::int64_t>(record, at + 12);
  file.values.uploaded = number_at<std::int64_t>(record, at + 20);
  file.newer = record[at + 28] != 0;
  return file;
}

}  // namespace web
