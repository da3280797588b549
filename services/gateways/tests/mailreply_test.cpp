// The reply reader on its own: replies split at every byte after the status line
// read the same as whole, a reply is taken to its end and no further, and a reply
// beyond the bound is refused instead of growing.
#include <gtest/gtest.h>

#include "mailtalk.h"

namespace {

struct Case {
  const char* verb;
  ReplyShape shape;
  std::string reply;
  bool positive;
  std::string status, data;
};

TEST(MailReplyReader, SplitReadsGiveTheWholeReadsData) {
  const Case cases[] = {
      {"RETR", ReplyShape::kMulti, "+OK 9 octets\r\nSubject: hi\r\n\r\n..dots\r\n.\r\n", true, "+OK",
       "Subject: hi\n\n.dots\n"},
      {"RETR", ReplyShape::kMulti, "+OK\r\n.\r\n", true, "+OK", ""},
      {"LIST", ReplyShape::kListing, "+OK 2 messages:\r\n1 10\r\n2 20\r\n.\r\n", true, "+OK",
       "2 messages:\n1 10\n2 20\n"},
      {"USER", ReplyShape::kSingle, "+OK\r\n", true, "+OK", ""},
      {"STAT", ReplyShape::kSingle, "+OK 2 320\r\n", true, "+OK", "2 320\n"},
      {"RETR", ReplyShape::kMulti, "-ERR no such message\r\n", false, "-ERR", "no such message\n"},
      {"DATA", ReplyShape::kSingle, "354 go\r\n", true, "354", "go\n"},
      {"QUIT", ReplyShape::kSingle, "221 bye\r\n", true, "221", "bye\n"},
      {"RCPT", ReplyShape::kSingle, "550 no\r\n", false, "550", "no\n"},
      {"RETR", ReplyShape::kMulti, "+OK\r\na\rb\r\n.x\r\n.\r\n", true, "+OK", "ab\n.x\n"},
      {"EXPN", ReplyShape::kSmtp, "250-Ann <a@x>\r\n250-\r\n250 Bob <b@x>\r\n", true, "250", "Ann <a@x>\n\nBob <b@x>\n"},
      {"HELO", ReplyShape::kSmtp, "250 ok\r\n", true, "250", "ok\n"},
      {"RCPT", ReplyShape::kSmtp, "550-no\r\n550 such user\r\n", false, "550", "no\nsuch user\n"},
      {"VRFY", ReplyShape::kSmtp, "252 will try\r\n", true, "252", "will try\n"},
      {"HELP", ReplyShape::kSmtp, "214 help\r\n", true, "214", "help\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    MailReplyReader whole(c.verb, c.shape, 1000);
    EXPECT_EQ(whole.Feed(c.reply.data(), c.reply.size()), MailReplyReader::kDone);
    EXPECT_EQ(whole.positive(), c.positive);
    EXPECT_EQ(whole.status(), c.status);
    EXPECT_EQ(whole.data(), c.data);
    if (c.shape == ReplyShape::kSingle) continue;
    MailReplyReader split(c.verb, c.shape, 1000);
    // The status word comes with the first read; the rest byte by byte.
    size_t first = c.reply.find('\n') + 1;
    MailReplyReader::Result r = split.Feed(c.reply.data(), first);
    for (size_t i = first; i < c.reply.size() && r == MailReplyReader::kMore; ++i) r = split.Feed(&c.reply[i], 1);
    EXPECT_EQ(r, MailReplyReader::kDone);
    EXPECT_EQ(split.data(), c.data);
  }
}

// The reader takes the bytes of its reply and no more: what the server sent after
// it belongs to the next exchange.
TEST(MailReplyReader, TakesNoMoreThanItsReply) {
  const struct {
    const char* verb;
    ReplyShape shape;
    std::string reply, data;
  } cases[] = {
      {"STAT", ReplyShape::kSingle, "+OK 2 320\r\n", "2 320\n"},
      {"USER", ReplyShape::kSingle, "+OK\r\n", ""},
      {"RETR", ReplyShape::kMulti, "+OK\r\nx\r\n.\r\n", "x\n"},
      {"RETR", ReplyShape::kMulti, "-ERR gone\r\n", "gone\n"},
      {"EXPN", ReplyShape::kSmtp, "250-a\r\n250 b\r\n", "a\nb\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    const std::string bytes = c.reply + "+OK next\r\n";
    MailReplyReader reader(c.verb, c.shape, 1000);
    size_t used = 0;
    EXPECT_EQ(reader.Feed(bytes.data(), bytes.size(), &used), MailReplyReader::kDone);
    EXPECT_EQ(used, c.reply.size());
    EXPECT_EQ(reader.data(), c.data);
  }
}

TEST(MailReplyReader, AReplyBeyondTheBoundIsRefused) {
  MailReplyReader reader("RETR", ReplyShape::kMulti, 8);
  std::string reply = "+OK\r\n0123456789\r\n.\r\n";
  EXPECT_EQ(reader.Feed(reply.data(), reply.size()), MailReplyReader::kTooLong);
  EXPECT_EQ(reader.data().size(), 8u);
}

}  // namespace
