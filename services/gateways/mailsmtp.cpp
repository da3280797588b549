// The SMTP client: the connection, one sender per command, and SMTP_SENDMSG, which
// sends one message file to each recipient in a transaction of its own and replies
// the recipients the server took.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "errcodes.h"
#include "mailfuncs.h"
#include "mailpop.h"
#include "mailsmtp.h"

namespace {

int smtpSocket = -1;

int Port() {
  const char* setting = std::getenv("KV_SMTP_PORT");
  if (setting && *setting) {
    char* end;
    long port = std::strtol(setting, &end, 10);
    if (*end == '\0' && port > 0 && port < 65536) return int(port);
  }
  return 25;
}

int Talk(const char* verb, const std::string& arg, MailBuffers& b) {
  return pop_talk(&smtpSocket, verb, arg, b, ReplyShape::kSmtp);
}

std::string From(const std::string& address) { return "FROM: <" + address + ">"; }

}  // namespace

void smtp_close() {
  if (smtpSocket >= 0) close(smtpSocket);
  smtpSocket = -1;
}

// ---- command senders ----------------------------------------------------------

int smtp_send_helo(const std::string& host, MailBuffers& b) { return Talk("HELO", host, b); }
int smtp_send_mail(const std::string& from, MailBuffers& b) { return Talk("MAIL", From(from), b); }
int smtp_send_rcpt(const std::string& to, MailBuffers& b) { return Talk("RCPT", "TO: <" + to + ">", b); }
int smtp_send_data(MailBuffers& b) { return Talk("DATA", "", b); }
int smtp_send_quit(MailBuffers& b) { return Talk("QUIT", "", b); }
int smtp_send_reset(MailBuffers& b) { return Talk("RSET", "", b); }
int smtp_send_verify(const std::string& address, MailBuffers& b) { return Talk("VRFY", address, b); }
int smtp_send_send(const std::string& from, MailBuffers& b) { return Talk("SEND", From(from), b); }
int smtp_send_soml(const std::string& from, MailBuffers& b) { return Talk("SOML", From(from), b); }
int smtp_send_saml(const std::string& from, MailBuffers& b) { return Talk("SAML", From(from), b); }
int smtp_send_expn(const std::string& list, MailBuffers& b) { return Talk("EXPN", list, b); }
int smtp_send_help(const std::string& topic, MailBuffers& b) { return Talk("HELP", topic, b); }
int smtp_send_noop(MailBuffers& b) { return Talk("NOOP", "", b); }
int smtp_send_turn(MailBuffers& b) { return Talk("TURN", "", b); }

namespace {

// Writes body bytes (whole lines with their CR LF) as smtp_send_bodyline does.
int writeBody(const std::string& out, MailBuffers& b) {
  errno = 0;
  if (smtpSocket >= 0 && DoWrite(smtpSocket, out.data(), out.size())) {
    b.status.assign(1, '1');
    b.text = "Ok";
    return 1;
  }
  b.err = errno;
  smtp_close();
  b.timedOut = b.err == EAGAIN || b.err == EWOULDBLOCK;
  if (b.timedOut) b.err = 0;
  b.text = b.timedOut ? "smtp_send_bodyline:Socket write timed out." : "smtp_send_bodyline:Socket write error.";
  MailTrace(b.text);
  b.status = std::to_string(b.err ? b.err : MAIL_ERR_WRITE);
  return b.err ? 0 : MAIL_ERR_WRITE;
}

}  // namespace

int smtp_send_bodyline(const std::string& line, MailBuffers& b) {
  const int r = MailLineCheck("body line", line, b);
  return r == 1 ? writeBody(line + "\r\n", b) : r;
}

int smtp_send_body(const std::string& line, MailBuffers& b, bool more) {
  MailTrace(line);
  return more ? smtp_send_bodyline(line, b) : Talk("", line, b);
}

int send_connect(const std::string& host, MailBuffers& b, bool trace) {
  mailTrace = trace;
  int r = open_channel(host.c_str(), &smtpSocket, Port());
  if (r != 1) {
    MailTrace("send_connect: Error in open_channel");
    // The reason goes with the failure, as for a POP3 connection.
    b.err = 0;
    b.text = r ? std::strerror(r) : "cannot connect";
    b.status = std::to_string(MAIL_ERR_NO_CONNECTION);
    return MAIL_ERR_NO_CONNECTION;
  }
  if (get_greeting(&smtpSocket, b, false) != 1) {
    MailTrace("send_connect: Error in get_greeting. " + b.text);
    if (b.timedOut) return MAIL_ERR_READ;
    return b.err ? b.err : MAIL_ERR_NEGATIVE;
  }
  return 1;
}

namespace {

void Note(const char* prefix, const MailBuffers& b, bool logging) {
  if (logging) log_it(MailFailure(prefix, b));
}

// Body bytes gathered before a write: the message goes out in a few large writes
// instead of one a line.
constexpr size_t kBodyChunk = 64 * 1024;

// Reads a line of the file as fgets does, at most size - 1 bytes and the line's end
// with them, but counts what it read: a NUL byte is part of the line, not its end.
// The number of bytes read, 0 at the end of the file.
size_t ReadPiece(FILE* file, char* piece, size_t size) {
  size_t n = 0;
  int c;
  while (n + 1 < size && (c = std::getc(file)) != EOF) {
    piece[n++] = char(c);
    if (c == '\n') break;
  }
  return n;
}

// Sends the open message file as the body of one transaction and ends it with ".":
// true when the server took it. A write or a reply that did not come within the
// wait sets *late: the connection is gone and the message's fate unknown.
bool SendBody(FILE* file, MailBuffers& b, bool logging, bool* late) {
  char piece[2048];
  std::string out;
  out.reserve(kBodyChunk + sizeof piece + 3);
  bool written = true;
  size_t n;
  while (written && (n = ReadPiece(file, piece, sizeof piece)) != 0) {
    if (piece[n - 1] == '\n') --n;
    const size_t start = out.size();
    if (n && piece[0] == '.') out += '.';
    out.append(piece, n);
    if (mailTrace) MailTrace(out.substr(start));
    out.append("\r\n");
    if (out.size() >= kBodyChunk) {
      written = writeBody(out, b) == 1;
      out.clear();
    }
  }
  if (written && !out.empty()) written = writeBody(out, b) == 1;
  if (written && smtp_send_body(".", b, false) == 1) return true;
  *late = b.timedOut;
  Note("smtp_send_body:  ", b, logging);
  if (*late) return false;
  if (smtp_send_body(".", b, false) != 1) Note("smtp_send_body:  ", b, logging);
  return false;
}

}  // namespace

KelData SMTP_SENDMSG(KelData args) {
  MailArgs a{args};
  KelData recipients = KvArrayElement(args, 0);
  std::string host = a.Str(1), path = a.Str(2), sender = a.Str(3), helo = a.Str(4);
  bool logging = a.Logging(5);
  // A text that would go out as more than one line is refused before anything is sent.
  MailCheckLine("SMTP_SENDMSG", "HELO text", helo);
  MailCheckLine("SMTP_SENDMSG", "sender", sender);
  const int n = KvIsArray(recipients) ? KvArraySize(recipients) : 0;
  for (int i = 0; i < n; ++i) MailCheckLine("SMTP_SENDMSG", "recipient", KvStrFromArray(recipients, i));
  MailBuffers b;
  int r = send_connect(host, b, logging);
  if (r != 1) {
    std::string message =
        MailFailure(r == MAIL_ERR_NO_CONNECTION ? "send_connect: Error in open_channel.  " : "send_connect:  ", b);
    if (logging) log_it(message);
    smtp_close();
    MailRaise(r, message, r >= MAIL_ERR_NO_MEMORY && r <= MAIL_ERR_PASSWORD ? 0 : r);
  }
  KelData accepted = KvMakeArray(0);
  if (smtp_send_helo(helo, b) != 1) {
    Note("smtp_send_helo:  ", b, logging);
    smtp_close();
    return accepted;
  }
  int count = 0;
  for (int i = 0; i < n; ++i) {
    std::string to = KvStrFromArray(recipients, i);
    if (smtp_send_mail(sender, b) != 1) {
      Note("smtp_send_mail:  ", b, logging);
      break;
    }
    if (logging) log_it(to);
    if (smtp_send_rcpt(to, b) != 1) {
      Note("smtp_send_rcpt:  ", b, logging);
      break;
    }
    // The file is opened before DATA: one that cannot be read must not go out as
    // an empty message. The transaction is reset and the call fails with its error.
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
      const int err = errno;
      MailBuffers failed;
      failed.text = "Cannot read the message file \"" + path + "\": " + std::strerror(err);
      failed.status = std::to_string(err);
      const std::string message = MailFailure("smtp_send_body:  ", failed);
      if (logging) log_it(message);
      if (smtp_send_reset(b) != 1) Note("smtp_send_reset:  ", b, logging);
      if (smtp_send_quit(b) != 1) Note("smtp_send_quit:  ", b, logging);
      smtp_close();
      KvFreeData(accepted);
      errno = err;
      throw MailError{ErrnoErr(), message};
    }
    bool late = false;
    if (smtp_send_data(b) != 1) {
      Note("smtp_send_data:  ", b, logging);
    } else if (SendBody(file, b, logging, &late)) {
      accepted = KvAddStrToArray(accepted, count++, to.c_str());
    }
    std::fclose(file);
    if (late) {
      // A server silent beyond the wait may or may not have taken the message: the
      // reply names the recipients whose messages the server confirmed, so that a
      // retry sends no one a second copy; the connection, out of step, is closed.
      smtp_close();
      return accepted;
    }
  }
  if (smtp_send_quit(b) != 1) Note("smtp_send_quit:  ", b, logging);
  smtp_close();
  return accepted;
}
