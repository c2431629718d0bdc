#include "platform/parallel_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "testing/noise.h"
#include "testing/thread_count.h"

namespace platform {
namespace {

using test_files::noise;

constexpr std::size_t kPiece = ParallelDeflate::kPieceSize;

/// The raw deflate stream `stream` inflated, or none when it is no complete stream.
std::optional<std::string> inflated(const std::string& stream) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return std::nullopt;
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  int result = Z_OK;
  char buffer[65536];
  while (result == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  const bool whole = result == Z_STREAM_END && z.avail_in == 0;  // nothing after the stream's end
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

/// Text like a list's: lines that repeat with numbers in them.
std::string list_like(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "File-Name   : FILE" + std::to_string(i) + ".ZIP\r\nDescription : number " + std::to_string(i * 7919) +
            "\r\n\r\n";
  }
  text.resize(size);
  return text;
}

struct Deflated {
  std::string stream;
  std::uint32_t crc = 0;
  std::uint64_t input_size = 0;
  std::uint64_t output_size = 0;
};

/// `input` deflated on `threads` threads, handed in as writes of `write_size` bytes.
Deflated deflate_all(const std::string& input, int threads, std::size_t write_size) {
  Deflated result;
  ParallelDeflate deflate(1, threads, [&result](std::string_view bytes) {
    result.stream += bytes;
    return true;
  });
  for (std::size_t at = 0; at < input.size(); at += write_size) {
    EXPECT_TRUE(deflate.write(std::string_view(input).substr(at, write_size)));
  }
  EXPECT_TRUE(deflate.finish());
  result.crc = deflate.crc();
  result.input_size = deflate.input_size();
  result.output_size = deflate.output_size();
  return result;
}

// Whatever the input and however it is handed in, the pieces make one deflate stream
// of exactly the input, with the input's CRC-32, and the same bytes on any number of
// threads.
TEST(ParallelDeflate, OneStreamOfTheInputWhateverTheThreads) {
  struct Case {
    std::string name;
    std::string input;
    std::size_t write_size;
  };
  const std::vector<Case> cases = {
      {"nothing", "", 1},
      {"a few bytes", "FILE_ID.DIZ\r\n", 5},
      {"exactly one piece", list_like(kPiece), 4096},
      {"one piece and a byte", list_like(kPiece + 1), kPiece + 1},
      {"many pieces in odd writes", list_like(9 * kPiece + 12345), 100003},
      {"many pieces that do not compress", noise(5 * kPiece + 7), 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Deflated alone = deflate_all(c.input, 0, c.write_size);
    const std::optional<std::string> back = inflated(alone.stream);
    ASSERT_TRUE(back);
    EXPECT_TRUE(*back == c.input);
    EXPECT_EQ(alone.crc, crc32(0, reinterpret_cast<const Bytef*>(c.input.data()), static_cast<uInt>(c.input.size())));
    EXPECT_EQ(alone.input_size, c.input.size());
    EXPECT_EQ(alone.output_size, alone.stream.size());
    for (const int threads : {1, 3, 8}) {
      const Deflated threaded = deflate_all(c.input, threads, c.write_size);
      EXPECT_TRUE(threaded.stream == alone.stream) << threads << " threads";
      EXPECT_EQ(threaded.crc, alone.crc) << threads << " threads";
    }
  }
}

// The priming of each piece with the input before it keeps the stream about as small
// as one deflate of the whole.
TEST(ParallelDeflate, PiecesCostLittleSize) {
  const std::string input = list_like(8 * kPiece);
  const Deflated pieces = deflate_all(input, 4, 65536);
  uLongf whole_size = compressBound(static_cast<uLong>(input.size()));
  std::string whole(whole_size, '\0');
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(whole.data()), &whole_size,
                      reinterpret_cast<const Bytef*>(input.data()), static_cast<uLong>(input.size()), 1),
            Z_OK);
  EXPECT_LT(pieces.stream.size(), whole_size + whole_size / 100 + 64);
}

// The stream goes to the sink while input comes in, not all at the end: at most two
// pieces per thread are held.
TEST(ParallelDeflate, TheStreamFlowsWhileTheInputComes) {
  for (const int threads : {0, 2}) {
    std::size_t received = 0;
    ParallelDeflate deflate(1, threads, [&received](std::string_view bytes) {
      received += bytes.size();
      return true;
    });
    const std::string input = list_like((2 * static_cast<std::size_t>(threads) + 2) * kPiece);
    ASSERT_TRUE(deflate.write(input));
    EXPECT_GT(received, 0u) << threads << " threads";
    ASSERT_TRUE(deflate.finish());
  }
}

// A sink that fails stops the compression: writes and the end report it, the sink is
// not called again, and the threads are gone with the compressor.
TEST(ParallelDeflate, ASinkThatFailsStopsIt) {
  const std::size_t threads_before = test_threads::running_threads();
  for (const int threads : {0, 3}) {
    SCOPED_TRACE(threads);
    int calls = 0;
    {
      ParallelDeflate deflate(1, threads, [&calls](std::string_view) {
        ++calls;
        return false;
      });
      bool ok = true;
      for (int i = 0; i < 40 && ok; ++i) ok = deflate.write(noise(kPiece / 2));
      EXPECT_FALSE(ok);
      EXPECT_FALSE(deflate.finish());
      EXPECT_FALSE(deflate.write("more"));
    }
    EXPECT_EQ(calls, 1);
  }
  // One given up half-way, pieces still under way.
  {
    ParallelDeflate deflate(1, 4, [](std::string_view) { return true; });
    deflate.write(noise(6 * kPiece));
  }
  EXPECT_EQ(test_threads::running_threads_once(threads_before), threads_before);
}

}  // namespace
}  // namespace platform
