#include "mailtalk.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

size_t mailReplyLimit = MAIL_DEFAULT_REPLY_LIMIT;
bool mailTrace = false;

namespace {

constexpr size_t kReadSize = 2048;
constexpr size_t kGreetingSize = 4096;
constexpr size_t kTraceCut = 2048;

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

ssize_t DoRead(int sock, char* buffer, size_t n) {
  ssize_t got;
  do {
    got = recv(sock, buffer, n, 0);
  } while (got < 0 && errno == EINTR);
  return got;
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
int SocketFailed(int* sock, const char* what, const std::string& verb, const std::string& arg,
                 int fallback, MailBuffers& b) {
  b.err = errno;
  CloseSocket(sock);
  b.text = std::string(what) + " " + Shown(verb, arg);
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
  if (verb == "HELP") return any({"211"});
  if (verb == "DATA") return any({"354", "250"});
  static const char* const smtp[] = {"MAIL", "RCPT", "SEND", "SOML", "SAML", "VRFY", "EXPN", "TURN", "HELO"};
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
      lineStart_ = true;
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
    lineStart_ = c == '\n';
  }
}

MailReplyReader::Result MailReplyReader::Feed(const char* bytes, size_t n) {
  size_t i = 0;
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
    lineStart_ = lineEnded;
    skipLine_ = shape_ == ReplyShape::kMulti && !lineEnded;
  }
  for (; i < n && !done_ && !overflow_; ++i) Byte(bytes[i]);
  if (overflow_) return kTooLong;
  if (shape_ == ReplyShape::kSingle || done_) {
    if (dotAtStart_ || dotCr_) Put('.');
    dotAtStart_ = dotCr_ = false;
    return kDone;
  }
  return kMore;
}

void log_it(const std::string& text) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/poplog.txt";
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) return;
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid()) {
    std::string line = "<" + text + ">\n";
    ssize_t ignored = write(fd, line.data(), line.size());
    (void)ignored;
  }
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
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    int err = errno;
    MailTrace("Connect to socket " + std::to_string(port) + " returned: " + std::to_string(err));
    close(fd);
    errno = err;
    return err;
  }
  *sock = fd;
  return 1;
}

int get_greeting(int sock, MailBuffers& b, bool pop) {
  char buffer[kGreetingSize];
  errno = 0;
  ssize_t n = DoRead(sock, buffer, sizeof buffer);
  if (n <= 0) {
    b.err = errno;
    close(sock);
    b.text = "error in get_greeting";
    b.status = std::to_string(n);
    MailTrace(b.text + " code:" + b.status + " errno:" + std::to_string(b.err));
    return 0;
  }
  // The status word up to the first blank or line end, one character passed over,
  // then the text up to the line end.
  size_t i = 0, end = size_t(n);
  while (i < end && buffer[i] != ' ' && buffer[i] != '\r' && buffer[i] != '\n') ++i;
  b.status.assign(buffer, i);
  size_t start = i < end ? i + 1 : i;
  size_t stop = start;
  while (stop < end && buffer[stop] != '\r' && buffer[stop] != '\n') ++stop;
  b.text.assign(buffer + start, stop - start);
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

int pop_talk(int* sock, const std::string& verb, const std::string& arg, MailBuffers& b, ReplyShape shape) {
  // A stale error from earlier work must not be taken for this command's.
  errno = 0;
  b.err = 0;
  std::string line = verb.empty() ? arg : arg.empty() ? verb : verb + " " + arg;
  line += "\r\n";
  MailTrace("Request:" + Shown(verb, arg));
  if (*sock < 0 || !DoWrite(*sock, line.data(), line.size()))
    return SocketFailed(sock, "Socket write error.  Error processing request:", verb, arg, MAIL_ERR_WRITE, b);
  MailReplyReader reader(verb, shape, mailReplyLimit);
  char buffer[kReadSize];
  bool first = true;
  for (;;) {
    errno = 0;
    ssize_t n = DoRead(*sock, buffer, sizeof buffer);
    if (n <= 0)
      return SocketFailed(sock, "Socket read error. Error processing request:", verb, arg, MAIL_ERR_READ, b);
    MailReplyReader::Result r = reader.Feed(buffer, size_t(n));
    if (first) MailTrace("Status:" + reader.status());
    first = false;
    if (r == MailReplyReader::kTooLong) {
      // The rest of the reply is never read, so the connection cannot go on.
      CloseSocket(sock);
      b.err = 0;
      b.text = "Reply too long. Error processing request: " + Shown(verb, arg);
      b.status = std::to_string(MAIL_ERR_NO_MEMORY);
      return MAIL_ERR_NO_MEMORY;
    }
    if (r == MailReplyReader::kDone) break;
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
