#pragma once
// Where the text of one list goes: its list file and the console.
//
// DirectOutput writes at once. RecordedOutput keeps the same calls, with the file
// blocks already formatted, so that a part of a list can be made on another thread
// and replayed later, in the list's order, into the DirectOutput: the list file then
// sees exactly the calls it would have seen directly (the same writes, the same room
// asked for each block, so the same flushes), and the console the same messages at
// the same places, also when a write fails midway.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string_view>

#include "config/run_settings.h"
#include "lists/area_walk.h"
#include "platform/list_file_writer.h"

class ListOutput {
 public:
  virtual ~ListOutput() = default;
  /// A console message (a template that cannot be opened).
  virtual void message(std::string_view text) = 0;
  /// Text whose line feeds the list file writes as CR LF.
  virtual void write(std::string_view text) = 0;
  /// One file block, its description in `layout`; an empty one shows `no_desc`.
  virtual void block(const FileBlockValues& values, std::string_view no_desc, DescLayout layout) = 0;
  /// Whether the list file has failed; the list stops there.
  virtual bool failed() = 0;
};

class DirectOutput final : public ListOutput {
 public:
  DirectOutput(platform::ListFileWriter& list, std::ostream& console) : list_(list), console_(console) {}

  void message(std::string_view text) override;
  void write(std::string_view text) override { list_.write(text); }
  void block(const FileBlockValues& values, std::string_view no_desc, DescLayout layout) override;
  bool failed() override { return list_.failed(); }
  /// A block formatted elsewhere into `bytes`, asking for `capacity` bytes of room.
  void formatted_block(std::size_t capacity, std::string_view bytes);

 private:
  platform::ListFileWriter& list_;
  std::ostream& console_;
};

/// The memory of recordings, kept for the next ones instead of being given back to
/// the system and faulted in again for every area. Shared by the threads of a walk.
class RecordingBuffers {
 public:
  struct Buffer {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };
  RecordingBuffers();
  ~RecordingBuffers();
  std::unique_ptr<Buffer> take();
  void give(std::unique_ptr<Buffer> buffer);

 private:
  struct Shelf;
  std::unique_ptr<Shelf> shelf_;
};

class RecordedOutput final : public ListOutput {
 public:
  explicit RecordedOutput(RecordingBuffers& buffers);
  ~RecordedOutput() override;
  RecordedOutput(RecordedOutput&&) noexcept;
  RecordedOutput& operator=(RecordedOutput&&) noexcept;

  void message(std::string_view text) override;
  void write(std::string_view text) override;
  void block(const FileBlockValues& values, std::string_view no_desc, DescLayout layout) override;
  /// Recorded as a check; the answer comes at the replay, so here always false.
  bool failed() override;

  /// Bytes held.
  std::size_t size() const;
  /// Makes the recorded calls on `out`, in order; stops at the first check at which
  /// `out` has failed and returns false then. Leaves this output empty either way.
  bool replay(DirectOutput& out);

 private:
  char* room(std::size_t wanted);
  void add(char kind, std::size_t capacity, std::string_view text);

  RecordingBuffers* buffers_;
  std::unique_ptr<RecordingBuffers::Buffer> buffer_;
};
