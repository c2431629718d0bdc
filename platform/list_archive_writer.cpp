// The ZIP format as every unzipper reads it: for each member a local header, then its
// data; then the central directory, one header per member, and its end record. All
// numbers are little-endian. Each member is marked as made on MS-DOS (version 2.0,
// deflate), as a text file with the archive attribute, its name in the bytes of the
// list's name.
#include "platform/list_archive_writer.h"

#include <cstddef>
#include <utility>

#include "platform/list_file_writer.h"
#include "platform/parallel_deflate.h"

namespace platform {
namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersion = 20;           // 2.0: deflate; made on MS-DOS (host 0)
constexpr std::uint16_t kMethodDeflate = 8;
constexpr std::uint16_t kFlagsFastest = 0x0006;  // bits 1 and 2: deflated at the fastest level
static_assert(ListArchiveWriter::kLevel == 1, "the flags name the level");
constexpr std::uint16_t kTextFile = 1;           // internal attributes
constexpr std::uint32_t kArchiveAttribute = 0x20;
constexpr std::size_t kDateOffset = 10;  // in the local header: time, date, CRC, compressed and uncompressed size
constexpr std::uint64_t kLargest = 0xFFFFFFFEu;  // sizes and offsets beyond need ZIP64
constexpr const char* kDescriptionName = "FILE_ID.DIZ";

void put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

struct Member {
  std::string name;
  std::uint32_t crc = 0;
  std::uint64_t compressed = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;  // of its local header
};

/// A member's date and time, CRC, compressed and uncompressed size: the same run of
/// 16 bytes in its local header (at kDateOffset) and in its central header.
void put_values(std::string& out, const Member& member, std::uint32_t date_time) {
  put32(out, date_time);
  put32(out, member.crc);
  put32(out, static_cast<std::uint32_t>(member.compressed));
  put32(out, static_cast<std::uint32_t>(member.size));
}

std::string local_header(const Member& member, std::uint32_t date_time) {
  std::string out;
  put32(out, kLocalHeaderSignature);
  put16(out, kVersion);
  put16(out, kFlagsFastest);
  put16(out, kMethodDeflate);
  put_values(out, member, date_time);
  put16(out, static_cast<std::uint32_t>(member.name.size()));
  put16(out, 0);  // no extra field
  return out + member.name;
}

std::string central_header(const Member& member, std::uint32_t date_time) {
  std::string out;
  put32(out, kCentralHeaderSignature);
  put16(out, kVersion);  // made by
  put16(out, kVersion);  // needed
  put16(out, kFlagsFastest);
  put16(out, kMethodDeflate);
  put_values(out, member, date_time);
  put16(out, static_cast<std::uint32_t>(member.name.size()));
  put16(out, 0);  // extra field
  put16(out, 0);  // comment
  put16(out, 0);  // disk
  put16(out, kTextFile);
  put32(out, kArchiveAttribute);
  put32(out, static_cast<std::uint32_t>(member.offset));
  return out + member.name;
}

}  // namespace

std::uint32_t dos_date_time(const LocalTime& time) {
  if (time.year < 1980) return (1u << 5 | 1u) << 16;  // 1 January 1980, 00:00
  if (time.year > 2107) return ((127u << 9 | 12u << 5 | 31u) << 16) | (23u << 11 | 59u << 5 | 29u);
  const auto date = static_cast<std::uint32_t>((time.year - 1980) << 9 | time.month << 5 | time.day);
  const auto clock = static_cast<std::uint32_t>(time.hour << 11 | time.minute << 5 | time.second / 2);
  return date << 16 | clock;
}

struct ListArchiveWriter::Impl {
  Impl(ListFileWriter out, std::string list_name, int threads)
      : file(std::move(out)), deflate(kLevel, threads, [this](std::string_view bytes) { return put(bytes); }) {
    list.name = std::move(list_name);
    put(local_header(list, 0));  // date, CRC and sizes follow at the end
    list.offset = 0;
  }

  ListFileWriter file;
  Member list;
  std::uint64_t written = 0;  // bytes of the archive so far
  bool failed = false;
  ParallelDeflate deflate;  // last: its threads use the members above until it is gone

  bool put(std::string_view bytes) {
    file.write_bytes(bytes);
    written += bytes.size();
    if (file.failed()) failed = true;
    return !failed;
  }

  bool add(std::string_view bytes) {
    if (failed) return false;
    if (deflate.input_size() + bytes.size() > kLargest || !deflate.write(bytes)) fail();
    return !failed;
  }

  /// Gives the archive up: nothing more is written, and the new file is discarded.
  void fail() {
    failed = true;
    const ListFileWriter gone = std::move(file);  // discards the new file, and room on a full disk with it
  }

  bool finish(std::string_view description, const LocalTime& when) {
    const std::uint32_t date_time = dos_date_time(when);
    if (failed || !deflate.finish()) {
      fail();
      return false;
    }
    list.crc = deflate.crc();
    list.size = deflate.input_size();
    list.compressed = deflate.output_size();

    Member diz;
    diz.name = kDescriptionName;
    diz.offset = written;
    std::string diz_data;
    ParallelDeflate diz_deflate(kLevel, 0, [&diz_data](std::string_view bytes) {
      diz_data += bytes;
      return true;
    });
    if (!diz_deflate.write(description) || !diz_deflate.finish()) {
      fail();
      return false;
    }
    diz.crc = diz_deflate.crc();
    diz.size = diz_deflate.input_size();
    diz.compressed = diz_deflate.output_size();
    put(local_header(diz, date_time) + diz_data);

    const std::uint64_t directory_offset = written;
    std::string directory = central_header(list, date_time) + central_header(diz, date_time);
    const std::uint64_t directory_size = directory.size();
    put32(directory, kEndSignature);
    put16(directory, 0);  // this disk
    put16(directory, 0);  // the directory's disk
    put16(directory, 2);  // members on this disk
    put16(directory, 2);  // members
    put32(directory, static_cast<std::uint32_t>(directory_size));
    put32(directory, static_cast<std::uint32_t>(directory_offset));
    put16(directory, 0);  // no comment
    put(directory);

    if (list.size > kLargest || list.compressed > kLargest || directory_offset > kLargest || failed) {
      fail();
      return false;
    }
    std::string values;
    put_values(values, list, date_time);
    file.write_at(list.offset + kDateOffset, values);
    if (file.failed() || !file.prepare()) {
      failed = true;
      return false;
    }
    return true;
  }
};

ListArchiveWriter::ListArchiveWriter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ListArchiveWriter::ListArchiveWriter(ListArchiveWriter&&) noexcept = default;
ListArchiveWriter& ListArchiveWriter::operator=(ListArchiveWriter&&) noexcept = default;
ListArchiveWriter::~ListArchiveWriter() = default;

std::optional<ListArchiveWriter> ListArchiveWriter::create(std::string_view path, std::string list_name,
                                                           const std::vector<std::string>& keep, int threads) {
  std::optional<ListFileWriter> file = ListFileWriter::create(path, keep);
  if (!file) return std::nullopt;
  return ListArchiveWriter(std::make_unique<Impl>(std::move(*file), std::move(list_name), threads));
}

bool ListArchiveWriter::add(std::string_view list_bytes) { return impl_ && impl_->add(list_bytes); }

bool ListArchiveWriter::failed() const { return !impl_ || impl_->failed; }

bool ListArchiveWriter::finish(std::string_view description, const LocalTime& when) {
  return impl_ && impl_->finish(description, when);
}

bool ListArchiveWriter::put_in_place() {
  if (!impl_ || impl_->failed) return false;
  if (!impl_->file.put_in_place()) impl_->failed = true;
  return !impl_->failed;
}

}  // namespace platform
