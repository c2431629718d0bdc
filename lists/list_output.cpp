/*
 * Turns the calls that make a list into bytes, either straight into the list file's buffer and the
 * console, or into a byte log that replay() later walks to repeat the calls on a DirectOutput. The
 * log has no index: a writer puts down a head and its bytes and then raises the buffer's size, and
 * replay() finds the next entry from the head alone. A RecordedOutput takes its buffer from a
 * RecordingBuffers and gives it back when destroyed, so the RecordingBuffers must outlive it.
 */
#include "lists/list_output.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "lists/list_layout.h"

void DirectOutput::message(std::string_view text) {
  console_ << text;
  console_.flush();
}

void DirectOutput::block(const FileBlockValues& values, std::string_view no_desc, DescLayout layout) {
  // Formatted in place in the writer's buffer, CR LF and all: no copy of its own.
  char* const room = list_.reserve(file_block_capacity(values, no_desc, layout));
  list_.advance(static_cast<std::size_t>(write_file_block(room, values, no_desc, layout) - room));
}

// `capacity` must be at least the length of `bytes`, as the copy does not check it. A block of 180
// bytes with capacity 300 reserves 300 and advances 180.
void DirectOutput::formatted_block(std::size_t capacity, std::string_view bytes) {
  char* const room = list_.reserve(capacity);
  std::memcpy(room, bytes.data(), bytes.size());
  list_.advance(bytes.size());
}

// The recording: entries one after the other, each a kind byte, the room asked for
// (blocks only), the length and the bytes.
namespace {

enum Kind : char { kMessage, kWrite, kBlock, kCheck };

// Copied in and out with memcpy, since a text of odd length leaves the next head at an unaligned
// address.
struct EntryHead {
  Kind kind;
  std::uint64_t capacity;
  std::uint64_t size;
};

}  // namespace

struct RecordingBuffers::Shelf {
  std::mutex mutex;
  std::vector<std::unique_ptr<Buffer>> buffers;
};

RecordingBuffers::RecordingBuffers() : shelf_(std::make_unique<Shelf>()) {}
// Defined here, where Shelf is complete, as the deleter of unique_ptr requires.
RecordingBuffers::~RecordingBuffers() = default;

// The buffer given back last goes out first, its memory kept and its size 0. A new one has no
// memory until the first room().
std::unique_ptr<RecordingBuffers::Buffer> RecordingBuffers::take() {
  const std::lock_guard lock(shelf_->mutex);
  if (shelf_->buffers.empty()) return std::make_unique<Buffer>();
  std::unique_ptr<Buffer> buffer = std::move(shelf_->buffers.back());
  shelf_->buffers.pop_back();
  return buffer;
}

void RecordingBuffers::give(std::unique_ptr<Buffer> buffer) {
  // Keeps null off the shelf, so take() always returns a buffer.
  if (!buffer) return;
  buffer->size = 0;
  const std::lock_guard lock(shelf_->mutex);
  shelf_->buffers.push_back(std::move(buffer));
}

RecordedOutput::RecordedOutput(RecordingBuffers& buffers) : buffers_(&buffers), buffer_(buffers.take()) {}
RecordedOutput::~RecordedOutput() {
  if (buffers_ != nullptr) buffers_->give(std::move(buffer_));
}
// The null buffers_ marks the source as moved from: its destructor gives nothing back. It has no
// buffer to record into until it is assigned to again.
RecordedOutput::RecordedOutput(RecordedOutput&& other) noexcept
    : buffers_(std::exchange(other.buffers_, nullptr)), buffer_(std::move(other.buffer_)) {}
RecordedOutput& RecordedOutput::operator=(RecordedOutput&& other) noexcept {
  if (this != &other) {
    // The old buffer goes back to the shelf first; the assignment below would free its memory.
    if (buffers_ != nullptr) buffers_->give(std::move(buffer_));
    buffers_ = std::exchange(other.buffers_, nullptr);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
}

// Returns the place after the last entry, with at least `wanted` bytes free, but leaves the size
// to the caller. With 60000 of 65536 bytes used and 10000 wanted, the capacity doubles to 131072.
// Growing moves the bytes, so pointers from earlier calls no longer hold.
char* RecordedOutput::room(std::size_t wanted) {
  RecordingBuffers::Buffer& b = *buffer_;
  if (b.capacity - b.size < wanted) {
    std::size_t grown = b.capacity == 0 ? 64 * 1024 : b.capacity * 2;
    while (grown - b.size < wanted) grown *= 2;
    auto bigger = std::make_unique_for_overwrite<char[]>(grown);
    if (b.size > 0) std::memcpy(bigger.get(), b.bytes.get(), b.size);
    b.bytes = std::move(bigger);
    b.capacity = grown;
  }
  return b.bytes.get() + b.size;
}

void RecordedOutput::add(char kind, std::size_t capacity, std::string_view text) {
  const EntryHead head{static_cast<Kind>(kind), capacity, text.size()};
  char* out = room(sizeof head + text.size());
  std::memcpy(out, &head, sizeof head);
  // An empty view may have a null pointer, which memcpy must not be given.
  if (!text.empty()) std::memcpy(out + sizeof head, text.data(), text.size());
  buffer_->size += sizeof head + text.size();
}

void RecordedOutput::message(std::string_view text) { add(kMessage, 0, text); }

void RecordedOutput::write(std::string_view text) { add(kWrite, 0, text); }

// Leaves a gap for the head, formats the block behind it and fills in the head once the length is
// known. Only the bytes written count, so the next entry overwrites the unused rest of the
// capacity.
void RecordedOutput::block(const FileBlockValues& values, std::string_view no_desc, DescLayout layout) {
  const std::size_t capacity = file_block_capacity(values, no_desc, layout);
  char* const out = room(sizeof(EntryHead) + capacity);
  char* const text = out + sizeof(EntryHead);
  const auto size = static_cast<std::size_t>(write_file_block(text, values, no_desc, layout) - text);
  const EntryHead head{kBlock, capacity, size};
  std::memcpy(out, &head, sizeof head);
  buffer_->size += sizeof head + size;
}

bool RecordedOutput::failed() {
  add(kCheck, 0, {});
  return false;
}

std::size_t RecordedOutput::size() const { return buffer_->size; }

bool RecordedOutput::replay(DirectOutput& out) {
  const char* at = buffer_->bytes.get();
  const char* const end = at + buffer_->size;
  bool ok = true;
  while (at < end) {
    EntryHead head{};
    std::memcpy(&head, at, sizeof head);
    // Points into the buffer, which stays put because nothing is recorded during the replay.
    const std::string_view text(at + sizeof head, static_cast<std::size_t>(head.size));
    at += sizeof head + head.size;
    switch (head.kind) {
      case kMessage:
        out.message(text);
        break;
      case kWrite:
        out.write(text);
        break;
      case kBlock:
        out.formatted_block(static_cast<std::size_t>(head.capacity), text);
        break;
      case kCheck:
        ok = !out.failed();
        break;
    }
    // Entries after the failed check are dropped: of write, check, block, a failure at the check
    // leaves the block unwritten.
    if (!ok) break;
  }
  buffer_->size = 0;
  return ok;
}
