#pragma once
// The messages between the import and a reader process (reader_process.h), one
// datagram each:
//   - a request: the archive as an open descriptor (passed alongside) and two bytes,
//     its signature and whether its newest date is wanted;
//   - a reply: the outcome, whether the description was cut, the newest date (its
//     length, then its bytes), the reason (two bytes of length, then at most
//     kLongestReplyReason bytes) and the description, which takes the rest.
// A message that is not of this form is refused (nullopt).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "maintenance/archives/archive_contents.h"
#include "maintenance/archives/archive_signature.h"
#include "maintenance/descriptions/description_text.h"

struct ReadingRequest {
  ArchiveSignature signature = ArchiveSignature::archive;
  bool want_date = false;
};

inline constexpr std::size_t kLongestReplyReason = 4096;
/// No reply is longer.
inline constexpr std::size_t kLongestReply = 16 + 255 + kLongestReplyReason + kLongestDescription;

std::string encode_request(const ReadingRequest& request);
std::optional<ReadingRequest> decode_request(std::string_view message);

/// A reason longer than kLongestReplyReason is cut there.
std::string encode_reply(const ArchiveContents& contents);
std::optional<ArchiveContents> decode_reply(std::string_view message);
