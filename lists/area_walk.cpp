#include "lists/area_walk.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

namespace {

using Parts = std::vector<std::unique_ptr<AreaPart>>;

enum class AreaEnd { complete, read_failed, stopped };

Parts make_parts(const std::vector<WalkConsumer*>& consumers, const AreaRecord& area, bool alone) {
  Parts parts;
  for (WalkConsumer* consumer : consumers) parts.push_back(consumer->stopped() ? nullptr : consumer->part(area, alone));
  return parts;
}

bool all_stopped(const std::vector<WalkConsumer*>& consumers) {
  return std::all_of(consumers.begin(), consumers.end(), [](const WalkConsumer* c) { return c->stopped(); });
}

/// True when `text`, read into a buffer of `buffer_size` bytes (with its end), fills it.
bool may_be_cut(std::string_view text, int buffer_size) {
  return text.size() >= static_cast<std::size_t>(buffer_size - 1);
}
/// True when the count `downloads` is at a limit of its 32 bits (the whole one clamped).
bool may_be_cut(std::int32_t downloads) {
  return downloads == std::numeric_limits<std::int32_t>::max() || downloads == std::numeric_limits<std::int32_t>::min();
}

/// Reads one area on `reader` into `parts`. `after_file` runs after each listable
/// file; false from it stops the reading (stopped).
AreaEnd read_area(FileBaseAccess& reader, const AreaRecord& area, const WalkPlan& plan, Parts& parts,
                  const std::function<bool()>& after_file) {
  int position = reader.list_first(area.number, plan.cutoff);
  if (position == kFsysReadError) return AreaEnd::read_failed;
  // The area check is asked of the library also after a list_first that found nothing.
  const bool has_files = reader.file_area() == area.number && position == 0;
  for (auto& part : parts) {
    if (part) part->begin(has_files);
  }
  while (position == 0 && reader.file_area() == area.number) {
    const bool listable = reader.listable() == 1;
    const bool newer = !plan.ask_newer || reader.newer();
    for (auto& part : parts) {
      if (part) part->any_file(newer);
    }
    if (listable) {
      // The sizes are asked for as the list's counters and block ask for them.
      reader.file_size();
      reader.file_size();
      // Views into the reader's own buffers, valid until list_next.
      // A whole value is asked for only where the cut one may have been cut: a text
      // that fills its buffer, a count at the limit of the cut one. Shorter, it is the
      // whole value.
      const std::string_view name = reader.file_name();
      const std::string_view whole_name =
          plan.whole_values && may_be_cut(name, kFileNameBufferSize) ? reader.whole_file_name() : std::string_view();
      const std::uint32_t packed_date = reader.file_date();
      const std::string_view description = reader.description();
      const std::string_view whole_description = plan.whole_values && may_be_cut(description, kDescriptionBufferSize)
                                                     ? reader.whole_description()
                                                     : std::string_view();
      const std::string_view uploader = reader.uploader();
      const std::int32_t downloads = reader.downloads();
      const std::optional<std::int64_t> whole_downloads =
          plan.whole_values && may_be_cut(downloads) ? std::optional<std::int64_t>(reader.whole_downloads())
                                                     : std::nullopt;
      const std::int64_t uploaded = plan.whole_values ? reader.uploaded() : 0;
      const std::string_view directory = plan.directories ? reader.file_directory() : std::string_view();
      const std::int64_t size = reader.file_size();
      const FileBlockValues values{.name = name,
                                   .packed_date = packed_date,
                                   .downloads = downloads,
                                   .size = size,
                                   .uploader = uploader,
                                   .description = description,
                                   .whole_name = whole_name,
                                   .whole_description = whole_description,
                                   .whole_downloads = whole_downloads,
                                   .uploaded = uploaded,
                                   .directory = directory};
      for (auto& part : parts) {
        if (part) part->file(values, newer);
      }
      if (!after_file()) return AreaEnd::stopped;
    }
    position = reader.list_next();
    if (position == kFsysReadError) return AreaEnd::read_failed;
  }
  for (auto& part : parts) {
    if (part) part->end();
  }
  return AreaEnd::complete;
}

/// Delivers every part; a consumer whose delivery fails is stopped by then.
void deliver(Parts& parts) {
  for (auto& part : parts) {
    if (part && !part->deliver()) part.reset();
  }
}

WalkEnd walk_alone(FileBaseAccess& reader, const AreaList& areas, const std::vector<WalkConsumer*>& consumers,
                   const WalkPlan& plan) {
  for (const AreaRecord& area : areas) {
    if (area.listed != 1) continue;
    Parts parts = make_parts(consumers, area, true);
    const AreaEnd end = read_area(reader, area, plan, parts, [&] { return !all_stopped(consumers); });
    deliver(parts);
    if (end == AreaEnd::read_failed) return WalkEnd::read_failed;
    if (end == AreaEnd::stopped || all_stopped(consumers)) return WalkEnd::stopped;
  }
  return WalkEnd::complete;
}

// The walk on several readers: one thread per reader takes the next area (no more
// than a window ahead of the area being delivered) and reads it into its slot. The
// slots are delivered in order, one at a time. Where the calling thread has a
// processor of its own, it delivers them, so that reading goes on meanwhile; where it
// has none, the readers deliver them themselves, each reader the slots from the next
// one on that it finds read (mostly the one it has just read, from the processor
// whose cache still holds it), and the calling thread only waits: a thread more than
// there are processors would take turns with the readers. A reader whose parts grow
// too large waits until its area is the one to deliver and delivers a piece itself.
class ParallelWalk {
 public:
  ParallelWalk(FileBaseAccess& base, const AreaList& areas, const std::vector<WalkConsumer*>& consumers,
               const WalkPlan& plan)
      : base_(base), areas_(areas), consumers_(consumers), plan_(plan) {
    for (const AreaRecord& area : areas) {
      if (area.listed == 1) listed_.push_back(&area);
    }
    slots_.resize(listed_.size());
    window_ = static_cast<std::size_t>(std::max(1, plan.window_per_reader * base.readers()));
    if (slots_.empty()) result_ = WalkEnd::complete;
  }

  WalkEnd run() {
    std::vector<std::thread> threads;
    for (int i = 0; i < base_.readers(); ++i) {
      try {
        threads.emplace_back([this, i] { read_areas(base_.reader(i)); });
      } catch (const std::system_error&) {
        break;  // fewer threads: the others take their areas
      }
    }
    WalkEnd end = WalkEnd::complete;
    if (threads.empty()) {
      end = walk_alone(base_.reader(0), areas_, consumers_, plan_);
    } else {
      std::unique_lock lock(mutex_);
      for (;;) {
        deliverer_wake_.wait(lock, [&] { return result_ || (!plan_.readers_deliver && head_ready()); });
        if (result_) break;
        deliver_ready(lock);
      }
      end = *result_;
    }
    {
      const std::lock_guard lock(mutex_);
      abort_ = true;
    }
    readers_wake_.notify_all();
    for (std::thread& thread : threads) thread.join();
    return end;
  }

 private:
  struct Slot {
    Parts parts;
    bool done = false;
    AreaEnd end = AreaEnd::complete;
  };

  /// Whether the next slot can be delivered now (under the mutex).
  bool head_ready() const { return !delivering_ && head_ < slots_.size() && slots_[head_].done; }

  void read_areas(FileBaseAccess& reader) {
    for (;;) {
      std::size_t k = 0;
      {
        std::unique_lock lock(mutex_);
        readers_wake_.wait(lock, [&] { return abort_ || next_ >= slots_.size() || next_ < head_ + window_; });
        if (abort_ || next_ >= slots_.size()) return;
        k = next_++;
      }
      Slot& slot = slots_[k];
      Parts parts = make_parts(consumers_, *listed_[k], false);
      {
        const std::lock_guard lock(mutex_);
        slot.parts = std::move(parts);
      }
      const AreaEnd end = read_area(reader, *listed_[k], plan_, slot.parts, [&] { return offer_piece(k); });
      {
        std::unique_lock lock(mutex_);
        slot.end = end;
        slot.done = true;
        if (plan_.readers_deliver) deliver_ready(lock);
      }
      if (!plan_.readers_deliver) deliverer_wake_.notify_all();
      if (end != AreaEnd::complete) return;
    }
  }

  /// Delivers the slots from the head on while they are read, unless another thread
  /// is delivering (which then finds them itself); sets the walk's end after the last
  /// slot or one that ends the walk. Called with `lock` held, which it drops while it
  /// delivers.
  void deliver_ready(std::unique_lock<std::mutex>& lock) {
    while (!result_ && head_ready()) {
      delivering_ = true;
      const std::size_t k = head_;
      Slot& slot = slots_[k];
      lock.unlock();
      deliver(slot.parts);
      slot.parts.clear();
      std::optional<WalkEnd> end;
      if (slot.end == AreaEnd::read_failed) {
        end = WalkEnd::read_failed;
      } else if (slot.end == AreaEnd::stopped || all_stopped(consumers_)) {
        end = WalkEnd::stopped;
      } else if (k + 1 == slots_.size()) {
        end = WalkEnd::complete;
      }
      lock.lock();
      delivering_ = false;
      head_ = k + 1;
      readers_wake_.notify_all();
      if (end) {
        result_ = end;
        abort_ = true;
        deliverer_wake_.notify_all();
      }
    }
  }

  /// After a file of area `k`: false when the walk is over. A part that holds too
  /// much is delivered, by this reader, once its area is the one to deliver.
  bool offer_piece(std::size_t k) {
    Slot& slot = slots_[k];
    bool large = false;
    for (const auto& part : slot.parts) {
      if (part && part->held() > plan_.piece_bytes) large = true;
    }
    if (!large) return !abort_.load(std::memory_order_relaxed);
    std::unique_lock lock(mutex_);
    readers_wake_.wait(lock, [&] { return abort_ || (head_ == k && !delivering_); });
    if (abort_) return false;
    // Until this area is read, no other slot can be delivered: nothing to hand over.
    delivering_ = true;
    lock.unlock();
    deliver(slot.parts);
    const bool go_on = !all_stopped(consumers_);
    lock.lock();
    delivering_ = false;
    return go_on && !abort_;  // the slots after this one wait for it: none to wake
  }

  FileBaseAccess& base_;
  const AreaList& areas_;
  const std::vector<WalkConsumer*>& consumers_;
  const WalkPlan& plan_;
  std::vector<const AreaRecord*> listed_;
  std::vector<Slot> slots_;
  std::size_t window_ = 1;

  std::mutex mutex_;
  std::condition_variable readers_wake_;    // a slot delivered, the end
  std::condition_variable deliverer_wake_;  // a slot read (when the calling thread delivers), the end
  std::size_t next_ = 0;        // the next area to read
  std::size_t head_ = 0;        // the next area to deliver
  bool delivering_ = false;     // a thread is delivering (a slot, or a piece of the head)
  std::optional<WalkEnd> result_;  // set once the walk has ended
  std::atomic<bool> abort_{false};  // written under the mutex, also read without it
};

}  // namespace

WalkEnd walk_listed_areas(FileBaseAccess& base, const AreaList& areas, const std::vector<WalkConsumer*>& consumers,
                          const WalkPlan& plan) {
  WalkEnd end = WalkEnd::complete;
  if (base.readers() <= 1) {
    end = walk_alone(base, areas, consumers, plan);
  } else {
    ParallelWalk walk(base, areas, consumers, plan);
    end = walk.run();
  }
  if (end == WalkEnd::complete) {
    for (WalkConsumer* consumer : consumers) {
      if (!consumer->stopped()) consumer->walk_complete();
    }
  }
  return end;
}
