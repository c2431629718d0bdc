/*
 * Cuts incoming bytes into fixed-size pieces, deflates them through zlib and passes the results to
 * a sink in input order. The calling thread fills one piece at a time; a full piece goes to a
 * queue for the worker threads and to a second list that keeps stream order, or is deflated on the
 * spot when there are no workers. Workers may finish out of order, but delivery takes from the
 * front of the ordered list, and that is where output, sizes and CRCs are joined. One mutex guards
 * both lists, the done marks and the stop flag; the other state belongs to the calling thread.
 */
#include "platform/parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kDictionarySize = 32 * 1024;  // deflate's window
constexpr int kWindowBits = -15;                    // raw deflate, the whole window
constexpr int kMemoryLevel = 8;                     // zlib's default

/// A piece of the input and, once deflated, its part of the stream.
struct Piece {
  std::unique_ptr<unsigned char[]> input = std::make_unique_for_overwrite<unsigned char[]>(ParallelDeflate::kPieceSize);
  std::size_t size = 0;
  std::unique_ptr<unsigned char[]> dictionary = std::make_unique_for_overwrite<unsigned char[]>(kDictionarySize);
  std::size_t dictionary_size = 0;
  bool last = false;  // ends the stream
  std::unique_ptr<unsigned char[]> output;
  std::size_t output_capacity = 0;
  std::size_t output_size = 0;
  std::uint32_t crc = 0;
  bool ok = true;
  bool done = false;  // deflated (under the mutex when a thread does it)
};

/// One zlib stream, reset for every piece it deflates.
class Deflater {
 public:
  explicit Deflater(int level) {
    ready_ = deflateInit2(&stream_, level, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  // zlib's internal state points back to the z_stream it was set up with, so a copy at another
  // address would not be usable.
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  ~Deflater() {
    if (ready_) deflateEnd(&stream_);
  }

  /// Deflates `piece` into its output; its CRC beside.
  void deflate_piece(Piece& piece) {
    // A failed setup shows up here as a piece that is not ok, which the calling thread turns into
    // a false result from write or finish.
    piece.ok = ready_ && run(piece);
    piece.crc = static_cast<std::uint32_t>(crc32(crc32(0, nullptr, 0), piece.input.get(), static_cast<uInt>(piece.size)));
  }

 private:
  bool run(Piece& piece) {
    // The reset drops the history of the previous piece but keeps zlib's memory and settings. The
    // output therefore depends on this piece and its dictionary alone, not on which thread took it
    // or what that thread did before. The dictionary has to be set after the reset, which would
    // discard it.
    if (deflateReset(&stream_) != Z_OK) return false;
    if (piece.dictionary_size > 0 &&
        deflateSetDictionary(&stream_, piece.dictionary.get(), static_cast<uInt>(piece.dictionary_size)) != Z_OK) {
      return false;
    }
    // Room for the whole piece as deflate may need it and its flush marker; more
    // should it ever want more.
    const std::size_t bound = deflateBound(&stream_, static_cast<uLong>(piece.size)) + 16;
    if (piece.output_capacity < bound) {
      piece.output = std::make_unique_for_overwrite<unsigned char[]>(bound);
      piece.output_capacity = bound;
    }
    stream_.next_in = piece.input.get();
    stream_.avail_in = static_cast<uInt>(piece.size);
    stream_.next_out = piece.output.get();
    stream_.avail_out = static_cast<uInt>(piece.output_capacity);
    const int flush = piece.last ? Z_FINISH : Z_SYNC_FLUSH;
    int result = deflate(&stream_, flush);
    // A full output buffer means zlib may still hold bytes back, so the same flush is repeated
    // with more room. The new half starts at the old capacity: a full buffer of 1000 bytes becomes
    // 2000, with writing resumed at offset 1000.
    while (result != Z_STREAM_ERROR && result != Z_STREAM_END && stream_.avail_out == 0) {
      const std::size_t used = piece.output_capacity;
      auto bigger = std::make_unique_for_overwrite<unsigned char[]>(2 * used);
      std::memcpy(bigger.get(), piece.output.get(), used);
      piece.output = std::move(bigger);
      piece.output_capacity = 2 * used;
      stream_.next_out = piece.output.get() + used;
      stream_.avail_out = static_cast<uInt>(used);
      result = deflate(&stream_, flush);
    }
    // Z_BUF_ERROR is not fatal in zlib: it says a call could make no progress, as when a repeated
    // flush finds nothing left to write. The last piece must reach Z_STREAM_END, or the stream
    // would lack its end.
    const bool complete = piece.last ? result == Z_STREAM_END : result == Z_OK || result == Z_BUF_ERROR;
    if (!complete || stream_.avail_in != 0) return false;
    piece.output_size = piece.output_capacity - stream_.avail_out;
    return true;
  }

  z_stream stream_{};
  bool ready_ = false;
};

}  // namespace

struct ParallelDeflate::Impl {
  Impl(int compression_level, int threads, Sink to) : level(compression_level), sink(std::move(to)) {
    current = take_piece();
    for (int i = 0; i < threads; ++i) workers.emplace_back([this] { work(); });
    most_under_way = 2 * std::max<std::size_t>(workers.size(), 1);
  }

  ~Impl() {
    {
      // Setting the flag under the mutex keeps a worker from missing the wake-up between testing
      // its condition and going to sleep. The joins come before the members are destroyed, since a
      // worker may still be using a piece owned by `under_way`.
      const std::lock_guard lock(mutex);
      stopping = true;
    }
    work_ready.notify_all();
    for (std::thread& worker : workers) worker.join();
  }

  int level;
  Sink sink;
  std::vector<std::thread> workers;
  std::size_t most_under_way = 2;
  std::unique_ptr<Deflater> own;  // the calling thread's, without threads

  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable piece_done;
  std::deque<Piece*> queue;                     // waiting for a thread
  std::deque<std::unique_ptr<Piece>> under_way;  // handed in, in stream order, not yet given to the sink
  bool stopping = false;

  std::vector<std::unique_ptr<Piece>> spare;  // the calling thread's only
  std::unique_ptr<Piece> current;             // being filled
  // Once set it stays set. Workers don't touch it; they report through the piece's `ok`, and
  // deliver() carries that over on the calling thread.
  bool failed = false;
  bool finished = false;
  std::uint64_t input_size = 0;
  std::uint64_t output_size = 0;
  std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));

  std::unique_ptr<Piece> take_piece() {
    // A reused piece keeps its buffers, including an output buffer that has grown, so a steady run
    // of input soon stops allocating.
    if (spare.empty()) return std::make_unique<Piece>();
    std::unique_ptr<Piece> piece = std::move(spare.back());
    spare.pop_back();
    piece->size = 0;
    piece->dictionary_size = 0;
    piece->last = false;
    piece->done = false;
    piece->ok = true;
    return piece;
  }

  void work() {
    Deflater deflater(level);
    std::unique_lock lock(mutex);
    while (true) {
      work_ready.wait(lock, [this] { return stopping || !queue.empty(); });
      // Tested before the queue is used, so pieces still waiting are dropped on shutdown, while
      // one already being deflated is completed first.
      if (stopping) return;
      Piece* piece = queue.front();
      queue.pop_front();
      // Deflating without the lock is what lets pieces run in parallel. Setting `done` under the
      // lock afterwards makes the results visible to the calling thread.
      lock.unlock();
      deflater.deflate_piece(*piece);
      lock.lock();
      piece->done = true;
      piece_done.notify_all();
    }
  }

  /// Gives a deflated piece to the sink and keeps it for later use.
  void deliver(std::unique_ptr<Piece> piece) {
    if (!piece->ok) failed = true;
    if (!failed && piece->output_size > 0 &&
        !sink(std::string_view(reinterpret_cast<const char*>(piece->output.get()), piece->output_size))) {
      failed = true;
    }
    output_size += piece->output_size;
    // Combining needs the CRCs in stream order and the input length of the second part, not its
    // deflated length.
    crc = static_cast<std::uint32_t>(crc32_combine(crc, piece->crc, static_cast<z_off_t>(piece->size)));
    spare.push_back(std::move(piece));
  }

  /// Delivers the deflated pieces at the front; with `wait_for` waits until no more
  /// than that many are under way.
  void deliver_done(std::size_t wait_for) {
    while (true) {
      std::unique_ptr<Piece> piece;
      {
        std::unique_lock lock(mutex);
        if (under_way.empty()) return;
        // Above the limit it waits for the front piece; at or below it, it takes what is ready and
        // returns at the first unfinished one. With 3 threads the limit is 6, so handing in a
        // seventh piece waits for the oldest. The front can't change during the wait, because only
        // the calling thread alters this list.
        if (under_way.size() > wait_for) {
          piece_done.wait(lock, [this] { return under_way.front()->done; });
        } else if (!under_way.front()->done) {
          return;
        }
        piece = std::move(under_way.front());
        under_way.pop_front();
      }
      // The lock is released by now, so a slow sink doesn't hold up the workers.
      deliver(std::move(piece));
    }
  }

  /// Hands in the current piece and begins the next, primed with the end of this one.
  void hand_in() {
    std::unique_ptr<Piece> next = take_piece();
    // A full piece of 262144 bytes passes on its last 32768, from offset 229376. The copy is made
    // before the piece is handed in, because delivery may put it among the spares for reuse.
    const std::size_t keep = std::min(current->size, kDictionarySize);
    std::memcpy(next->dictionary.get(), current->input.get() + current->size - keep, keep);
    next->dictionary_size = keep;
    if (workers.empty()) {
      if (!own) own = std::make_unique<Deflater>(level);
      own->deflate_piece(*current);
      deliver(std::move(current));
    } else {
      {
        const std::lock_guard lock(mutex);
        // The raw pointer is queued before ownership moves, as `current` is null afterwards. It
        // stays valid because moving the unique_ptr doesn't move the piece itself.
        queue.push_back(current.get());
        under_way.push_back(std::move(current));
      }
      work_ready.notify_one();
      deliver_done(most_under_way);
    }
    current = std::move(next);
  }

  bool write(std::string_view bytes) {
    if (finished) return false;
    while (!bytes.empty() && !failed) {
      const std::size_t room = kPieceSize - current->size;
      const std::size_t taken = std::min(room, bytes.size());
      std::memcpy(current->input.get() + current->size, bytes.data(), taken);
      current->size += taken;
      input_size += taken;
      bytes.remove_prefix(taken);
      // A piece is handed in as soon as it is full, so `current` has room whenever the loop
      // copies.
      if (current->size == kPieceSize) hand_in();
    }
    return !failed;
  }

  bool finish() {
    if (finished) return false;
    finished = true;
    if (failed) return false;
    // The last piece may be empty: after exactly 262144 bytes the full piece has already gone out
    // with a sync flush, and an empty one still has to end the stream. The same holds for no input
    // at all.
    current->last = true;
    hand_in();
    // A limit of 0 waits for every remaining piece.
    deliver_done(0);
    return !failed;
  }
};

ParallelDeflate::ParallelDeflate(int level, int threads, Sink sink)
    : impl_(std::make_unique<Impl>(level, threads, std::move(sink))) {}
// Workers hold a pointer to the Impl, which stays at its heap address when the outer object is
// moved.
ParallelDeflate::ParallelDeflate(ParallelDeflate&&) noexcept = default;
ParallelDeflate& ParallelDeflate::operator=(ParallelDeflate&&) noexcept = default;
ParallelDeflate::~ParallelDeflate() = default;

bool ParallelDeflate::write(std::string_view bytes) { return impl_->write(bytes); }
bool ParallelDeflate::finish() { return impl_->finish(); }
std::uint64_t ParallelDeflate::input_size() const { return impl_->input_size; }
// Covers the pieces delivered so far, so before finish() it can lag behind input_size(), which
// counts bytes as they are copied in.
std::uint32_t ParallelDeflate::crc() const { return impl_->crc; }
std::uint64_t ParallelDeflate::output_size() const { return impl_->output_size; }

}  // namespace platform
