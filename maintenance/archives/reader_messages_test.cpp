// The messages between the import and its readers: what goes in comes out, and what
// is not of their form is refused.
#include "maintenance/archives/reader_messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Outcome = ArchiveContents::Outcome;

TEST(ReaderMessages, RepliesComeOutAsTheyWent) {
  std::vector<ArchiveContents> replies(4);
  replies[0].outcome = Outcome::found;
  // The explicit length of 6 keeps the zero byte inside; without it the string would end after b.
  replies[0].description = std::string("a\nb\0c\xFF", 6);
  replies[0].newest_date = "1994-05-06";
  replies[1].outcome = Outcome::broken_archive;
  replies[1].reason = "took longer than 15 s";
  replies[2].outcome = Outcome::found;
  replies[2].description = std::string(kLongestDescription, 'A');
  replies[2].description_cut = true;
  // An empty date must come back as a date and not as nullopt: its mark is 1, where a missing date
  // has 0.
  replies[2].newest_date = "";
  replies[3].outcome = Outcome::needs_unar;
  for (const ArchiveContents& reply : replies) {
    const std::string message = encode_reply(reply);
    EXPECT_LE(message.size(), kLongestReply);
    const std::optional<ArchiveContents> back = decode_reply(message);
    // Stops before back is dereferenced when the reply was refused.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->outcome, reply.outcome);
    EXPECT_EQ(back->description, reply.description);
    EXPECT_EQ(back->description_cut, reply.description_cut);
    EXPECT_EQ(back->reason, reply.reason);
    EXPECT_EQ(back->newest_date, reply.newest_date);
  }
  // A reason is cut to fit.
  ArchiveContents wordy;
  wordy.reason = std::string(3 * kLongestReplyReason, 'r');
  EXPECT_EQ(decode_reply(encode_reply(wordy))->reason.size(), kLongestReplyReason);

  for (const bool want_date : {false, true}) {
    const std::optional<ReadingRequest> request = decode_request(encode_request({ArchiveSignature::program, want_date}));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->signature, ArchiveSignature::program);
    EXPECT_EQ(request->want_date, want_date);
  }
}

TEST(ReaderMessages, WhatIsNotOfTheirFormIsRefused) {
  // In order: no bytes, too few for the date mark, an outcome out of range, a cut flag of 2, a
  // date mark of 11 that promises ten bytes where four follow, and a reason length of 4096 with
  // one byte behind it. The literal is split before 1994 because \x would take those digits into
  // the escape.
  const std::string refused_replies[] = {"", std::string("\0\0", 2), std::string("\x09\0\0\0\0", 5),
                                         std::string("\0\2\0\0\0", 5), std::string("\0\0\x0B" "1994", 7),
                                         std::string("\0\0\0\x10\0r", 6)};
  for (const std::string& reply : refused_replies) EXPECT_FALSE(decode_reply(reply)) << reply.size();
  // The explicit lengths keep the zero bytes. The sizes 0, 1 and 3 fail on length alone; the two
  // messages of the right size fail on the signature and on a date flag above 1.
  const std::string refused_requests[] = {"", std::string("\0", 1), std::string("\x09\0", 2), std::string("\0\2", 2),
                                          std::string("\0\0\0", 3)};
  for (const std::string& request : refused_requests) EXPECT_FALSE(decode_request(request)) << request.size();
}

}  // namespace
