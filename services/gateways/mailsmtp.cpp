// SMTP_SENDMSG: one message file sent to each recipient in a transaction of its
// own; the reply lists the recipients the server took.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "errcodes.h"
#include "mailfuncs.h"
#include "mailpop.h"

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

void Close() {
  if (smtpSocket >= 0) close(smtpSocket);
  smtpSocket = -1;
}

int Talk(const char* verb, const std::string& arg, MailBuffers& b) {
  return pop_talk(&smtpSocket, verb, arg, b, ReplyShape::kSingle);
}

// Writes one body line and its line end, without waiting for a reply.
int smtp_send_bodyline(const std::string& line, MailBuffers& b) {
  std::string out = line + "\r\n";
  errno = 0;
  if (smtpSocket >= 0 && DoWrite(smtpSocket, out.data(), out.size())) {
    b.status = "1";
    b.text = "Ok";
    return 1;
  }
  b.err = errno;
  Close();
  b.text = "smtp_send_bodyline:Socket write error.";
  MailTrace(b.text);
  b.status = std::to_string(b.err ? b.err : MAIL_ERR_WRITE);
  return b.err ? 0 : MAIL_ERR_WRITE;
}

int smtp_send_body(const std::string& line, MailBuffers& b, bool more) {
  MailTrace(line);
  return more ? smtp_send_bodyline(line, b) : Talk("", line, b);
}

int send_connect(const std::string& host, MailBuffers& b, bool trace) {
  mailTrace = trace;
  int r = open_channel(host.c_str(), &smtpSocket, Port());
  if (r != 1) {
    b.err = r;
    b.text = "send_connect: Error in open_channel";
    b.status = std::to_string(MAIL_ERR_NO_CONNECTION);
    MailTrace(b.text);
    return r ? r : MAIL_ERR_NO_CONNECTION;
  }
  if (get_greeting(smtpSocket, b, false) != 1) {
    MailTrace("send_connect: Error in get_greeting. " + b.text);
    return b.err ? b.err : MAIL_ERR_NEGATIVE;
  }
  return 1;
}

void Note(const char* prefix, const MailBuffers& b, bool logging) {
  if (logging) log_it(MailFailure(prefix, b));
}

// Sends the message file as the body of one transaction and ends it with ".":
// true when the server took it.
bool SendBody(const std::string& path, MailBuffers& b, bool logging) {
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) {
    // Nothing to send: the transaction is ended empty and the recipient not counted.
    b.text = std::string("cannot open ") + path + ": " + std::strerror(errno);
    b.status = "0";
    Note("smtp_send_body:  ", b, logging);
    smtp_send_body(".", b, false);
    return false;
  }
  char piece[2048];
  bool written = true;
  while (written && std::fgets(piece, sizeof piece, file)) {
    std::string line = piece;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line[0] == '.') line.insert(0, ".");
    written = smtp_send_body(line, b, true) == 1;
  }
  std::fclose(file);
  if (written && smtp_send_body(".", b, false) == 1) return true;
  Note("smtp_send_body:  ", b, logging);
  if (smtp_send_body(".", b, false) != 1) Note("smtp_send_body:  ", b, logging);
  return false;
}

}  // namespace

KelData SMTP_SENDMSG(KelData args) {
  MailArgs a{args};
  KelData recipients = KvArrayElement(args, 0);
  std::string host = a.Str(1), path = a.Str(2), sender = a.Str(3), helo = a.Str(4);
  bool logging = a.Logging(5);
  KelData accepted = KvMakeArray(0);
  MailBuffers b;
  int r = send_connect(host, b, logging);
  if (r != 1) {
    std::string message = MailFailure("send_connect:  ", b);
    if (logging) log_it(message);
    Close();
    KvFreeData(accepted);
    MailRaise(r, message, r >= MAIL_ERR_NO_MEMORY && r <= MAIL_ERR_PASSWORD ? 0 : r);
  }
  if (Talk("HELO", helo, b) != 1) {
    Note("smtp_send_helo:  ", b, logging);
    Close();
    return accepted;
  }
  int count = 0;
  int n = KvIsArray(recipients) ? KvArraySize(recipients) : 0;
  for (int i = 0; i < n; ++i) {
    std::string to = KvStrFromArray(recipients, i);
    if (Talk("MAIL", "FROM: <" + sender + ">", b) != 1) {
      Note("smtp_send_mail:  ", b, logging);
      break;
    }
    if (logging) log_it(to);
    if (Talk("RCPT", "TO: <" + to + ">", b) != 1) {
      Note("smtp_send_rcpt:  ", b, logging);
      break;
    }
    if (Talk("DATA", "", b) != 1) {
      Note("smtp_send_data:  ", b, logging);
      continue;
    }
    if (SendBody(path, b, logging)) accepted = KvAddStrToArray(accepted, count++, to.c_str());
  }
  if (Talk("QUIT", "", b) != 1) Note("smtp_send_quit:  ", b, logging);
  Close();
  return accepted;
}
