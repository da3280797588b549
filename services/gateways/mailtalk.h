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

// Environment setting: the seconds any one wait for the server may last (the
// connection, the greeting, each reply, each write), a whole number from 1 up.
constexpr const char* MAIL_WAIT_SETTING = "KV_MAIL_WAIT";
constexpr int MAIL_DEFAULT_WAIT = 60;
// The wait the setting gives.
int MailWaitSeconds();

// The text and status buffers of one exchange, the errno of its failure, and
// whether it failed because the server stayed silent (or took no more) too long.
struct MailBuffers {
  std::string text;
  std::string status;
  int err = 0;
  bool timedOut = false;
};

// How a reply is read.
enum class ReplyShape {
  kSingle,   // the status line
  kMulti,    // to the ending line, the status line left out
  kListing,  // to the ending line, the status line's text kept as the first line
  kSmtp,     // the status line and its continuations ("250-"), each line's text kept
};

// Reads one reply fed to it piece by piece, the status line first and whole: the
// status word from that line, then the data with CR LF made LF, lone CRs dropped,
// ".." at a line start made "." and the ending line "." taken off. Line ends and
// the ending line may be split between pieces. An SMTP reply's data is the text of
// each of its lines after the code.
class MailReplyReader {
public:
  MailReplyReader(const std::string& verb, ReplyShape shape, size_t limit);
  enum Result { kMore, kDone, kTooLong };
  // *used (when given) is how many of the bytes belong to the reply.
  Result Feed(const char* bytes, size_t n, size_t* used = nullptr);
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
  std::string smtpLine_;  // the SMTP line being read
  bool Put(char c);
  void Byte(char c);
  void LineEnded();
  void SmtpByte(char c);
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

int open_channel(const char* host, int* sock, int port);
// Opens a TCP connection: 1 with *sock set, else errno (which may be 0). The
// connection must be made within the wait, and every later read or write on the
// socket is bounded by it.
// The greeting, read by line: 1 when its status word begins with "+OK" (pop) or
// "220" (SMTP, with any continuation lines). When none could be read the socket is
// closed and *sock set to -1.
int get_greeting(int* sock, MailBuffers& b, bool pop);
// One command and its reply: 1, MAIL_ERR_NEGATIVE, MAIL_ERR_NO_MEMORY, or 0 with the
// failure in the buffers (the socket is then closed and *sock set to -1); a write or
// a reply that does not come within the wait gives MAIL_ERR_WRITE or MAIL_ERR_READ
// with the time-out in the text. verb or arg may be empty. The reply is read to its
// end and no further. An argument that is not one line is refused with
// MAIL_ERR_NEGATIVE (MailLineRefusal in the text) and nothing is sent.
int pop_talk(int* sock, const std::string& verb, const std::string& arg, MailBuffers& b, ReplyShape shape);
// Every text a client writes into a command line passes here first: a CR or LF in
// it would end the command there and send the rest as commands of their own (a
// DELE the server runs, another recipient), every later reply a command behind.
// Empty when the text is one line, else the refusal naming the field: the field
// "<text>" is not one line, its breaks shown as \r and \n; a secret's text is not shown.
std::string MailLineRefusal(const std::string& field, const std::string& text, bool secret = false);
// The same for an exchange: 1 when the text is one line, else MAIL_ERR_NEGATIVE
// with the refusal in the buffers (and in the trace).
int MailLineCheck(const std::string& field, const std::string& text, MailBuffers& b, bool secret = false);
// Writes all of the bytes, again after interruptions and partial writes.
bool DoWrite(int sock, const char* bytes, size_t n);

// prefix, the first line of the text, a blank and the first line of the status,
// cut to 2047 characters.
std::string MailFailure(const char* prefix, const MailBuffers& b);
