#include "mailtalk.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "kvclient.h"
#include "tracefile.h"

size_t mailReplyLimit = MAIL_DEFAULT_REPLY_LIMIT;
bool mailTrace = false;

int MailWaitSeconds() { return KvSecondsSetting(MAIL_WAIT_SETTING, MAIL_DEFAULT_WAIT); }

namespace {

constexpr size_t kReadSize = 2048;
constexpr size_t kTraceCut = 2048;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A read (flags MSG_PEEK: a look) repeated after interruptions.
ssize_t DoRead(int sock, char* buffer, size_t n, int flags = 0) {
  ssize_t got;
  do {
    got = recv(sock, buffer, n, flags);
  } while (got < 0 && errno == EINTR);
  return got;
}

bool TimedOut(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == ETIMEDOUT; }

std::string WaitText() {
  const int wait = MailWaitSeconds();
  return std::to_string(wait) + (wait == 1 ? " second" : " seconds");
}

// Reads one reply into the reader and takes from the socket exactly the bytes that
// belong to it, so that whatever the server sends after it stays for the next one.
// The status line is read whole before the reader sees it. A read that fails, ends
// or waits beyond the bound gives kFailed with errno set (0 at end of file).
enum class ReplyRead { kDone, kTooLong, kFailed };
ReplyRead ReadReply(int sock, MailReplyReader& reader) {
  char buffer[kReadSize];
  std::string first;
  for (;;) {
    errno = 0;
    ssize_t n = DoRead(sock, buffer, sizeof buffer, MSG_PEEK);
    if (n <= 0) return ReplyRead::kFailed;
    const void* end = std::memchr(buffer, '\n', size_t(n));
    size_t take = end ? size_t(static_cast<const char*>(end) - buffer) + 1 : size_t(n);
    if (DoRead(sock, buffer, take) != ssize_t(take)) return ReplyRead::kFailed;
    first.append(buffer, take);
    if (end) break;
    if (first.size() > mailReplyLimit) return ReplyRead::kTooLong;
  }
  MailReplyReader::Result r = reader.Feed(first.data(), first.size());
  while (r == MailReplyReader::kMore) {
    errno = 0;
    ssize_t n = DoRead(sock, buffer, sizeof buffer, MSG_PEEK);
    if (n <= 0) return ReplyRead::kFailed;
    size_t used = 0;
    r = reader.Feed(buffer, size_t(n), &used);
    if (used > 0 && DoRead(sock, buffer, used) != ssize_t(used)) return ReplyRead::kFailed;
  }
  return r == MailReplyReader::kTooLong ? ReplyRead::kTooLong : ReplyRead::kDone;
}

void CloseSocket(int* sock) {
  if (*sock >= 0) close(*sock);
  *sock = -1;
}

// The command as shown in traces and failure texts: a password is never shown.
std::string Shown(const std::string& verb, const std::string& arg) {
  if (verb == "PASS") return verb + " xxxxxx";
  if (verb.empty()) return arg;
  return arg.empty() ? verb : verb + " " + arg;
}

// Ends an exchange whose socket failed: the socket is closed and the buffers say why.
// A server that stayed silent beyond the wait fails with the fallback number and a
// text that says so.
int SocketFailed(int* sock, const char* what, const char* late, const std::string& verb, const std::string& arg,
                 int fallback, MailBuffers& b) {
  b.err = errno;
  CloseSocket(sock);
  b.timedOut = TimedOut(b.err);
  if (b.timedOut) {
    b.err = 0;
    b.text = std::string(late) + WaitText() + ". Error processing request: " + Shown(verb, arg);
  } else {
    b.text = std::string(what) + " " + Shown(verb, arg);
  }
  b.status = std::to_string(b.err ? b.err : fallback);
  MailTrace(b.text);
  return b.err ? 0 : fallback;
}

std::string FirstLine(const std::string& s) { return s.substr(0, s.find('\n')); }

}  // namespace

bool MailPositive(const std::string& verb, const std::string& status) {
  auto any = [&](std::initializer_list<const char*> codes) {
    for (const char* code : codes)
      if (StartsWith(status, code)) return true;
    return false;
  };
  // A help text comes as 214, a system status as 211; a VRFY that cannot check the
  // address but will take mail for it answers 252.
  if (verb == "HELP") return any({"211", "214"});
  if (verb == "DATA") return any({"354", "250"});
  if (verb == "VRFY") return any({"220", "250", "251", "252"});
  static const char* const smtp[] = {"MAIL", "RCPT", "SEND", "SOML", "SAML", "EXPN", "TURN", "HELO"};
  if (verb.empty()) return any({"220", "250", "251"});
  for (const char* v : smtp)
    if (verb == v) return any({"220", "250", "251"});
  if (verb == "QUIT") return any({"221", "+OK"});
  if (verb == "NOOP" || verb == "RSET") return any({"220", "250", "251", "+OK"});
  return any({"+OK"});
}

MailReplyReader::MailReplyReader(const std::string& verb, ReplyShape shape, size_t limit)
    : verb_(verb), shape_(shape), limit_(limit) {}

bool MailReplyReader::Put(char c) {
  if (data_.size() >= limit_) {
    overflow_ = true;
    return false;
  }
  data_.push_back(c);
  return true;
}

void MailReplyReader::Byte(char c) {
  if (skipLine_) {
    if (c == '\n') {
      skipLine_ = false;
      lineStart_ = true;
    }
    return;
  }
  if (dotCr_) {
    dotCr_ = false;
    if (c == '\n') {
      done_ = true;
      return;
    }
    // "." and a lone CR: the CR is dropped and the dot kept.
    Put('.');
    lineStart_ = false;
  } else if (dotAtStart_) {
    dotAtStart_ = false;
    if (c == '\r') {
      dotCr_ = true;
      return;
    }
    Put('.');
    lineStart_ = false;
    if (c == '.') return;
  } else if (pendingCr_) {
    pendingCr_ = false;
    if (c == '\n') {
      Put('\n');
      LineEnded();
      return;
    }
  }
  if (c == '\r') {
    pendingCr_ = true;
  } else if (lineStart_ && c == '.') {
    dotAtStart_ = true;
    lineStart_ = false;
  } else {
    Put(c);
    lineStart_ = false;
    if (c == '\n') LineEnded();
  }
}

// A single-line reply ends with its line.
void MailReplyReader::LineEnded() {
  lineStart_ = true;
  if (shape_ == ReplyShape::kSingle) done_ = true;
}

// An SMTP line: its code and separator, then its text; a "-" after the code means
// another line follows.
void MailReplyReader::SmtpByte(char c) {
  if (c == '\r') return;
  if (c != '\n') {
    smtpLine_.push_back(c);
    return;
  }
  if (first_) {
    first_ = false;
    size_t i = 0;
    while (i < smtpLine_.size() && i < 5 && smtpLine_[i] != ' ' && smtpLine_[i] != '-') ++i;
    status_ = smtpLine_.substr(0, i);
    positive_ = MailPositive(verb_, status_);
  }
  const bool more = smtpLine_.size() > 3 && smtpLine_[3] == '-';
  for (char t : smtpLine_.size() > 4 ? smtpLine_.substr(4) : std::string())
    if (!Put(t)) return;
  if (!Put('\n')) return;
  smtpLine_.clear();
  if (!more) done_ = true;
}

MailReplyReader::Result MailReplyReader::Feed(const char* bytes, size_t n, size_t* used) {
  size_t i = 0;
  if (shape_ == ReplyShape::kSmtp) {
    for (; i < n && !done_ && !overflow_; ++i) {
      SmtpByte(bytes[i]);
      if (smtpLine_.size() > limit_) overflow_ = true;
    }
    if (used) *used = i;
    return overflow_ ? kTooLong : done_ ? kDone : kMore;
  }
  if (first_) {
    first_ = false;
    while (i < n && i < 5 && bytes[i] != '\n' && bytes[i] != ' ') ++i;
    status_.assign(bytes, i);
    positive_ = MailPositive(verb_, status_);
    if (!status_.empty() && status_.back() == '\r') status_.pop_back();
    if (!positive_) shape_ = ReplyShape::kSingle;
    // The character after the status word is passed over; a multi-line reply's data
    // begins with the next line.
    bool lineEnded = i < n && bytes[i] == '\n';
    if (i < n) ++i;
    if (lineEnded) LineEnded();
    skipLine_ = shape_ == ReplyShape::kMulti && !lineEnded;
  }
  for (; i < n && !done_ && !overflow_; ++i) Byte(bytes[i]);
  if (used) *used = i;
  if (overflow_) return kTooLong;
  if (done_) {
    if (dotAtStart_ || dotCr_) Put('.');
    dotAtStart_ = dotCr_ = false;
    return kDone;
  }
  return kMore;
}

void log_it(const std::string& text) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/poplog.txt";
  int fd = KvOpenTraceFile(path);
  if (fd < 0) return;
  std::string line = "<" + text + ">\n";
  ssize_t ignored = write(fd, line.data(), line.size());
  (void)ignored;
  close(fd);
}

void MailTrace(const std::string& text) {
  if (mailTrace) log_it(text);
}

int open_channel(const char* host, int* sock, int port) {
  errno = 0;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    int err = errno;
    MailTrace("Error creating socket: " + std::to_string(err));
    return err;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  errno = 0;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
    int err = errno;
    MailTrace(std::string("Error obtaining info for host: ") + host + " Code:0");
    close(fd);
    return err;
  }
  sockaddr_in addr = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
  freeaddrinfo(found);
  addr.sin_port = htons(uint16_t(port));
  const int wait = MailWaitSeconds();
  // The connection is made without blocking so that its wait can be bounded; the
  // socket then blocks again, each read and write bounded by the wait.
  const int flags = fcntl(fd, F_GETFL, 0);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int err = 0;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    err = errno;
    if (err == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      int ready;
      do {
        ready = poll(&p, 1, wait * 1000);  // the setting's bound keeps this in range
      } while (ready < 0 && errno == EINTR);
      socklen_t size = sizeof err;
      if (ready == 0) err = ETIMEDOUT;
      else if (ready < 0) err = errno;
      else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0) err = errno;
    }
  }
  timeval bound{wait, 0};
  // Every command waits on its reply: its line goes out at once, not held back
  // until the peer acknowledges the last one.
  const int one = 1;
  if (err == 0 && (fcntl(fd, F_SETFL, flags) != 0 || setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound) != 0 ||
                   setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound) != 0 ||
                   setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0))
    err = errno;
  if (err != 0) {
    MailTrace("Connect to socket " + std::to_string(port) + " returned: " + std::to_string(err));
    close(fd);
    errno = err;
    return err;
  }
  *sock = fd;
  return 1;
}

int get_greeting(int* sock, MailBuffers& b, bool pop) {
  MailReplyReader reader("", pop ? ReplyShape::kSingle : ReplyShape::kSmtp, mailReplyLimit);
  ReplyRead r = ReadReply(*sock, reader);
  if (r != ReplyRead::kDone) {
    b.err = r == ReplyRead::kTooLong ? 0 : errno;
    b.timedOut = TimedOut(b.err);
    CloseSocket(sock);
    if (b.timedOut) b.err = 0;
    b.text = b.timedOut ? "no greeting within " + WaitText() : r == ReplyRead::kTooLong ? "greeting too long" : "error in get_greeting";
    b.status = std::to_string(b.timedOut ? MAIL_ERR_READ : r == ReplyRead::kTooLong ? MAIL_ERR_NO_MEMORY : -1);
    MailTrace(b.text + " code:" + b.status + " errno:" + std::to_string(b.err));
    return 0;
  }
  // The status word, then the text of the first line.
  b.status = reader.status();
  b.text = FirstLine(reader.data());
  b.err = 0;
  return StartsWith(b.status, pop ? "+OK" : "220") ? 1 : 0;
}

bool DoWrite(int sock, const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t put = send(sock, bytes, n, MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes += put;
    n -= size_t(put);
  }
  return true;
}

std::string MailLineRefusal(const std::string& field, const std::string& text, bool secret) {
  if (text.find_first_of("\r\n") == std::string::npos) return "";
  if (secret) return "the " + field + " is not one line";
  std::string shown;
  for (char c : text) shown += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
  return "the " + field + " \"" + shown + "\" is not one line";
}

int MailLineCheck(const std::string& field, const std::string& text, MailBuffers& b, bool secret) {
  std::string refusal = MailLineRefusal(field, text, secret);
  if (refusal.empty()) return 1;
  b.err = 0;
  b.text = refusal;
  b.status = std::to_string(MAIL_ERR_NEGATIVE);
  MailTrace(b.text);
  return MAIL_ERR_NEGATIVE;
}

int pop_talk(int* sock, const std::string& verb, const std::string& arg, MailBuffers& b, ReplyShape shape) {
  // A stale error from earlier work must not be taken for this command's.
  errno = 0;
  b.err = 0;
  if (MailLineCheck(verb.empty() ? "line" : verb + " text", arg, b, verb == "PASS") != 1) return MAIL_ERR_NEGATIVE;
  std::string line = verb.empty() ? arg : arg.empty() ? verb : verb + " " + arg;
  line += "\r\n";
  MailTrace("Request:" + Shown(verb, arg));
  if (*sock < 0 || !DoWrite(*sock, line.data(), line.size()))
    return SocketFailed(sock, "Socket write error.  Error processing request:", "Socket write timed out after ", verb,
                        arg, MAIL_ERR_WRITE, b);
  MailReplyReader reader(verb, shape, mailReplyLimit);
  ReplyRead r = ReadReply(*sock, reader);
  if (!reader.status().empty()) MailTrace("Status:" + reader.status());
  if (r == ReplyRead::kFailed)
    return SocketFailed(sock, "Socket read error. Error processing request:", "No reply within ", verb, arg,
                        MAIL_ERR_READ, b);
  if (r == ReplyRead::kTooLong) {
    // The rest of the reply is never read, so the connection cannot go on.
    CloseSocket(sock);
    b.err = 0;
    b.text = "Reply too long. Error processing request: " + Shown(verb, arg);
    b.status = std::to_string(MAIL_ERR_NO_MEMORY);
    return MAIL_ERR_NO_MEMORY;
  }
  b.status = reader.status();
  b.text = std::move(reader.data());
  if (mailTrace) log_it("Return: " + b.text.substr(0, kTraceCut));
  return reader.positive() ? 1 : MAIL_ERR_NEGATIVE;
}

std::string MailFailure(const char* prefix, const MailBuffers& b) {
  std::string message = prefix + FirstLine(b.text) + " " + FirstLine(b.status);
  if (message.size() > 2047) message.resize(2047);
  return message;
}
