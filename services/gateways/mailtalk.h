// The command exchange that the mail service's POP3 and SMTP clients share: opening
// a connection, the greeting, one command with its single- or multi-line reply, the
// trace file, and the failure messages built from a failed exchange.
#pragma once

#include <cstddef>
#include <string>

// Error numbers of the mail service.
enum : int {
  MAIL_ERR_NO_MEMORY = 10001,
  MAIL_ERR_READ = 10002,
  MAIL_ERR_WRITE = 10003,
  MAIL_ERR_NEGATIVE = 10004,
  MAIL_ERR_NO_CONNECTION = 10005,
  MAIL_ERR_GREETING = 10006,
  MAIL_ERR_PASSWORD = 10007,
};

// The bound a reply or a message-file line may grow to before the exchange gives up
// with MAIL_ERR_NO_MEMORY.
extern size_t mailReplyLimit;
constexpr size_t MAIL_DEFAULT_REPLY_LIMIT = size_t(256) << 20;

// The text and status buffers of one exchange, and the errno of its failure.
struct MailBuffers {
  std::string text;
  std::string status;
  int err = 0;
};

// How a reply is read.
enum class ReplyShape {
  kSingle,   // the first read only
  kMulti,    // to the ending line, the status line left out
  kListing,  // to the ending line, the status line's text kept as the first line
};

// Reads one reply fed to it read by read: the status word from the first read, then
// the data with CR LF made LF, lone CRs dropped, ".." at a line start made "." and
// the ending line "." taken off. Line ends and the ending line may be split between
// reads.
class MailReplyReader {
public:
  MailReplyReader(const std::string& verb, ReplyShape shape, size_t limit);
  enum Result { kMore, kDone, kTooLong };
  Result Feed(const char* bytes, size_t n);
  bool positive() const { return positive_; }
  const std::string& status() const { return status_; }
  std::string& data() { return data_; }

private:
  std::string verb_;
  ReplyShape shape_;
  size_t limit_;
  bool first_ = true;
  bool positive_ = false;
  bool skipLine_ = false;    // passing over the rest of the status line
  bool lineStart_ = false;
  bool dotAtStart_ = false;  // a "." began the line and waits for what follows
  bool pendingCr_ = false;
  bool dotCr_ = false;       // "." then CR at a line start: the ending line if LF follows
  bool done_ = false;
  bool overflow_ = false;
  std::string status_;
  std::string data_;
  bool Put(char c);
  void Byte(char c);
};

// Whether the status word is a positive reply to the verb.
bool MailPositive(const std::string& verb, const std::string& status);

// The trace switch, set by the connecting functions from their logging argument.
extern bool mailTrace;
// Appends "<text>" and a line end to poplog.txt in the temporary directory ($TMPDIR,
// else /tmp); only to a regular file of this user reached without a symbolic link,
// created owner-only.
void log_it(const std::string& text);
// log_it while the trace switch is on.
void MailTrace(const std::string& text);

// Opens a TCP connection: 1 with *sock set, else errno (which may be 0).
int open_channel(const char* host, int* sock, int port);
// One read of the greeting: 1 when its status word begins with "+OK" (pop) or "220".
int get_greeting(int sock, MailBuffers& b, bool pop);
// One command and its reply: 1, MAIL_ERR_NEGATIVE, MAIL_ERR_NO_MEMORY, or 0 with the
// failure in the buffers (the socket is then closed and *sock set to -1). verb or
// arg may be empty.
int pop_talk(int* sock, const std::string& verb, const std::string& arg, MailBuffers& b, ReplyShape shape);
// Writes all of the bytes, again after interruptions and partial writes.
bool DoWrite(int sock, const char* bytes, size_t n);

// prefix, the first line of the text, a blank and the first line of the status,
// cut to 2047 characters.
std::string MailFailure(const char* prefix, const MailBuffers& b);
