#pragma once
// One raw deflate stream (RFC 1951) of a long run of bytes, compressed by zlib on
// several threads.
//
// The input is cut into pieces of kPieceSize bytes. Each piece is deflated on its
// own, primed with the last 32 KiB of the input before it as its dictionary, and
// ended with a sync flush, which ends its last block on a byte boundary without
// ending the stream; the last piece ends the stream. Laid end to end, the pieces are
// one valid deflate stream, and since a piece depends only on the input, the stream
// is the same bytes whatever the number of threads (none at all on one processor).
// The CRC-32 of each piece is taken beside it and the pieces' CRCs are combined.
//
// The calling thread hands in the input and is handed the compressed bytes, in order
// (the sink is called on that thread alone); at most two pieces per thread are under
// way, so memory stays bounded, and the caller waits when the threads fall behind.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace platform {

class ParallelDeflate {
 public:
  static constexpr std::size_t kPieceSize = 256 * 1024;

  /// Takes the compressed bytes in order; false stops the compression.
  using Sink = std::function<bool(std::string_view bytes)>;

  /// Deflates at zlib `level` on `threads` threads of its own (0: on the calling
  /// thread), handing the stream to `sink`.
  ParallelDeflate(int level, int threads, Sink sink);
  ParallelDeflate(ParallelDeflate&&) noexcept;
  ParallelDeflate& operator=(ParallelDeflate&&) noexcept;
  /// Waits for the pieces under way and ends the threads; what is unfinished is dropped.
  ~ParallelDeflate();

  /// Adds input. False once anything has failed (the sink, or zlib's memory).
  bool write(std::string_view bytes);
  /// Ends the stream and hands all of it to the sink. False when anything failed.
  /// Nothing may be written afterwards.
  bool finish();

  /// The input taken so far, its CRC-32 (complete after finish()), and the bytes of
  /// the stream handed to the sink.
  std::uint64_t input_size() const;
  std::uint32_t crc() const;
  std::uint64_t output_size() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
