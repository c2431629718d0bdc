#include "web/file_record.h"

#include "web/byte_order.h"

namespace web {
namespace {

constexpr std::size_t kNumbers = 4 + 8 + 8 + 8 + 1;

void append_text(std::string& out, std::string_view text) {
  append_little_endian(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

template <typename T>
void append_number(std::string& out, T value) {
  append_little_endian(out, value);
}

template <typename T>
T number_at(std::string_view bytes, std::size_t at) {
  return little_endian_at<T>(bytes.data() + at);
}

}  // namespace

void append_file_record(std::string& out, const FileBlockValues& values, bool newer) {
  append_text(out, values.whole_name.empty() ? values.name : values.whole_name);
  append_text(out, values.whole_description.empty() ? values.description : values.whole_description);
  append_text(out, values.uploader);
  append_text(out, values.directory);
  append_number(out, values.packed_date);
  append_number(out, values.size);
  append_number(out, values.whole_downloads.value_or(values.downloads));
  append_number(out, values.uploaded);
  out += newer ? '\1' : '\0';
}

std::size_t FileRecordReader::record_size(std::string_view bytes) {
  std::size_t at = 0;
  for (int text = 0; text < 4; ++text) {
    if (bytes.size() < at + 4) return 0;
    at += 4 + number_at<std::uint32_t>(bytes, at);
  }
  return bytes.size() >= at + kNumbers ? at + kNumbers : 0;
}

std::size_t FileRecordReader::wanted(std::string_view bytes) {
  std::size_t at = 0;
  for (int text = 0; text < 4; ++text) {
    if (bytes.size() < at + 4) return at + 4;
    at += 4 + number_at<std::uint32_t>(bytes, at);
  }
  return at + kNumbers;
}

FileRecord FileRecordReader::parse(std::string_view record) {
  std::string_view texts[4];
  std::size_t at = 0;
  for (std::string_view& text : texts) {
    const auto size = number_at<std::uint32_t>(record, at);
    text = record.substr(at + 4, size);
    at += 4 + size;
  }
  FileRecord file;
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
