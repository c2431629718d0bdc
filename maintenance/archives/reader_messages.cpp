/*
 * Packs requests and replies into byte strings and unpacks them again, with each decoder mirroring
 * its encoder field by field, so a change of layout must be made in both. The decoders check sizes
 * and ranges before they read or cast, and give nullopt at the first mismatch.
 */
#include "maintenance/archives/reader_messages.h"

#include <algorithm>

namespace {

// Both counts rest on the named enumerator being the last; a value added after it would be refused
// by the decoders.
constexpr unsigned kOutcomes = static_cast<unsigned>(ArchiveContents::Outcome::not_an_archive) + 1;
constexpr unsigned kSignatures = static_cast<unsigned>(ArchiveSignature::none) + 1;

// Plain char may be signed, and a byte such as 0xFF would then fail the range checks and lengths.
unsigned char byte_at(std::string_view message, std::size_t at) { return static_cast<unsigned char>(message[at]); }

}  // namespace

std::string encode_request(const ReadingRequest& request) {
  return {static_cast<char>(request.signature), static_cast<char>(request.want_date ? 1 : 0)};
}

std::optional<ReadingRequest> decode_request(std::string_view message) {
  if (message.size() != 2 || byte_at(message, 0) >= kSignatures || byte_at(message, 1) > 1) return std::nullopt;
  return ReadingRequest{static_cast<ArchiveSignature>(byte_at(message, 0)), byte_at(message, 1) == 1};
}

std::string encode_reply(const ArchiveContents& contents) {
  const std::string_view date = contents.newest_date ? std::string_view(*contents.newest_date) : std::string_view();
  const std::string_view reason =
      std::string_view(contents.reason).substr(0, kLongestReplyReason);
  std::string message;
  message.reserve(5 + date.size() + reason.size() + contents.description.size());
  message += static_cast<char>(contents.outcome);
  message += static_cast<char>(contents.description_cut ? 1 : 0);
  // 0 means no date, otherwise the length plus one: "1994-05-06" gives 11 and an empty date 1. The
  // cap of 254 keeps the mark within one byte.
  message += static_cast<char>(contents.newest_date ? 1 + std::min<std::size_t>(date.size(), 254) : 0);
  message += date.substr(0, 254);
  message += static_cast<char>(reason.size() >> 8);
  message += static_cast<char>(reason.size() & 0xFF);
  message += reason;
  message += contents.description;
  return message;
}

std::optional<ArchiveContents> decode_reply(std::string_view message) {
  if (message.size() < 3 || byte_at(message, 0) >= kOutcomes || byte_at(message, 1) > 1) return std::nullopt;
  ArchiveContents contents;
  contents.outcome = static_cast<ArchiveContents::Outcome>(byte_at(message, 0));
  contents.description_cut = byte_at(message, 1) == 1;
  const std::size_t date_mark = byte_at(message, 2);
  std::size_t at = 3;
  if (date_mark > 0) {
    if (message.size() < at + date_mark - 1) return std::nullopt;
    contents.newest_date = std::string(message.substr(at, date_mark - 1));
    at += date_mark - 1;
  }
  if (message.size() < at + 2) return std::nullopt;
  // High byte first: 0x10 0x00 is 4096, the longest reason taken.
  const std::size_t reason_size = std::size_t{byte_at(message, at)} << 8 | byte_at(message, at + 1);
  at += 2;
  if (reason_size > kLongestReplyReason || message.size() < at + reason_size) return std::nullopt;
  contents.reason = std::string(message.substr(at, reason_size));
  at += reason_size;
  // The description has no length of its own, so it must stay the last field.
  contents.description = std::string(message.substr(at));
  return contents;
}
