// The POP3 functions of the mail service and their command senders.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include "errcodes.h"
#include "mailfuncs.h"
#include "mailpop.h"
#include "mailtalk.h"

namespace {

int popSocket = -1;

int Send(const char* verb, const std::string& arg, MailBuffers& b, ReplyShape shape = ReplyShape::kSingle) {
  return pop_talk(&popSocket, verb, arg, b, shape);
}

std::string Num(int n) { return std::to_string(n); }

KelData Text(const std::string& s) { return KvMakeStrData(int(s.size()), s.data()); }

// The data split at line ends into an array of strings; a listing's first line is
// left out when the status line had no text.
KelData Lines(const std::string& data, bool dropEmptyFirst) {
  KelData lines = KvMakeArray(0);
  int n = 0;
  size_t start = 0;
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos) end = data.size();
    if (!(dropEmptyFirst && start == 0 && end == 0)) {
      std::string line = data.substr(start, end - start);
      lines = KvAddStrToArray(lines, n++, line.c_str());
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string MailArgs::Str(int i) const { return KvStrFromArray(args, i); }
int MailArgs::Int(int i) const { return KvIntFromArray(args, i); }
bool MailArgs::Missing(int i) const { return KvArrayElement(args, i) == KV_NULL; }
bool MailArgs::Logging(int i) const { return Int(i) == -1; }

[[noreturn]] void MailRaise(int result, const std::string& message, int err) {
  bool mailCode = result >= MAIL_ERR_NO_MEMORY && result <= MAIL_ERR_PASSWORD;
  if (err == 0 || mailCode) throw MailError{result, message};
  errno = err;
  throw MailError{ErrnoErr(), ""};
}

void MailCheckLine(const char* function, const char* field, const std::string& text, bool secret) {
  std::string refusal = MailLineRefusal(field, text, secret);
  if (!refusal.empty()) throw MailError{99, function + (": " + refusal)};
}

void MailFail(const char* prefix, const MailBuffers& b, int result, bool logging) {
  std::string message = MailFailure(prefix, b);
  if (logging) log_it(message);
  MailRaise(result, message, b.err);
}

// ---- command senders ----------------------------------------------------------

int pop_send_user(const std::string& user, MailBuffers& b) { return Send("USER", user, b); }
int pop_send_password(const std::string& password, MailBuffers& b) { return Send("PASS", password, b); }
int pop_apop(const std::string& user, const std::string& digest, MailBuffers& b) {
  return Send("APOP", user + " " + digest, b);
}
int pop_end_session(MailBuffers& b) { return Send("QUIT", "", b); }
int pop_get_status(MailBuffers& b) { return Send("STAT", "", b); }
int pop_list_message(int n, MailBuffers& b) { return Send("LIST", Num(n), b); }
int pop_list_all_messages(MailBuffers& b) { return Send("LIST", "", b, ReplyShape::kListing); }
int pop_get_message(int n, MailBuffers& b) { return Send("RETR", Num(n), b, ReplyShape::kMulti); }
int pop_get_message_lines(int n, int lines, MailBuffers& b) {
  return Send("TOP", Num(n) + " " + Num(lines), b, ReplyShape::kMulti);
}
int pop_delete_message(int n, MailBuffers& b) { return Send("DELE", Num(n), b); }
int pop_undelete_all_messages(MailBuffers& b) { return Send("RSET", "", b); }
int pop_noop(MailBuffers& b) { return Send("NOOP", "", b); }
int pop_get_uid(int n, MailBuffers& b) { return Send("UIDL", Num(n), b); }
int pop_get_all_uids(MailBuffers& b) { return Send("UIDL", "", b, ReplyShape::kListing); }
int pop_noat(int flag, MailBuffers& b) { return Send("NOAT", Num(flag), b); }
int pop_unrd(int flag, MailBuffers& b) { return Send("UNRD", Num(flag), b); }

// ---- functions ------------------------------------------------------------------

namespace {

// A command whose reply is the server's text.
KelData TextReply(int r, const MailBuffers& b, const char* prefix, bool logging) {
  if (r != 1) MailFail(prefix, b, r, logging);
  return Text(b.text);
}

// A listing with or without a message number.
KelData Listing(KelData args, int (*one)(int, MailBuffers&), int (*all)(MailBuffers&), const char* prefix) {
  MailArgs a{args};
  MailBuffers b;
  int n = a.Int(0);
  int r = n ? one(n, b) : all(b);
  if (r != 1) MailFail(prefix, b, r, a.Logging(1));
  return Lines(b.text, n == 0);
}

// A server switch: on for -1, else off.
KelData Switch(KelData args, int (*send)(int, MailBuffers&), const char* prefix) {
  MailArgs a{args};
  MailBuffers b;
  int r = send(a.Int(0) == -1 ? 1 : 0, b);
  if (r != 1) MailFail(prefix, b, r, a.Logging(1));
  return KvMakeIntData(-1);
}

// A failed APOP or PASS: 10007 when the server speaks of the password.
int PasswordResult(int r, const MailBuffers& b) {
  std::string upper = b.text;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (r == MAIL_ERR_NEGATIVE && upper.find("PASSWORD") != std::string::npos) return MAIL_ERR_PASSWORD;
  return b.err ? b.err : r;
}

}  // namespace

KelData POP_CONNECT(KelData args) {
  MailArgs a{args};
  std::string host = a.Str(0);
  int port = a.Int(1);
  bool apop = a.Int(2) == -1;
  bool logging = a.Logging(3);
  mailTrace = logging;
  if (port == 0) {
    const servent* s = getservbyname("pop3", "tcp");
    port = s ? ntohs(uint16_t(s->s_port)) : 110;
  }
  // Only one POP3 connection is kept: an earlier one is closed first.
  if (popSocket >= 0) close(popSocket);
  popSocket = -1;
  MailBuffers b;
  int r = open_channel(host.c_str(), &popSocket, port);
  if (r != 1) {
    b.err = r;
    b.text = r ? std::strerror(r) : "cannot connect";
    b.status = Num(MAIL_ERR_NO_CONNECTION);
    std::string message = MailFailure("pop_connect: Error in open_channel.  ", b);
    if (logging) log_it(message);
    throw MailError{MAIL_ERR_NO_CONNECTION, message};
  }
  if (get_greeting(&popSocket, b, true) != 1) {
    if (popSocket >= 0) close(popSocket);
    popSocket = -1;
    std::string message = MailFailure("pop_connect: Error in get_greeting.  ", b);
    if (logging) log_it(message);
    throw MailError{MAIL_ERR_GREETING, message};
  }
  if (!apop) return Text(b.text);
  size_t open = b.text.find('<');
  size_t close = open == std::string::npos ? open : b.text.find('>', open);
  return Text(close == std::string::npos ? "" : b.text.substr(open, close - open + 1));
}

KelData POP_LOGIN(KelData args) {
  MailArgs a{args};
  bool logging = a.Logging(3);
  const bool apop = a.Int(2) == -1;
  // Both texts are checked before the user name goes out.
  MailCheckLine("POP_LOGIN", "user name", a.Str(0));
  MailCheckLine("POP_LOGIN", apop ? "digest" : "password", a.Str(1), !apop);
  MailBuffers b;
  if (apop) {
    int r = pop_apop(a.Str(0), a.Str(1), b);
    if (r != 1) MailFail("Error in pop_apop. Server returned: ", b, PasswordResult(r, b), logging);
  } else {
    int r = pop_send_user(a.Str(0), b);
    if (r != 1) MailFail("Error in pop_send_user. Server returned: ", b, b.err ? b.err : r, logging);
    r = pop_send_password(a.Str(1), b);
    if (r != 1) MailFail("Error in pop_send_password. Server returned: ", b, PasswordResult(r, b), logging);
  }
  return KvMakeIntData(-1);
}

KelData POP_USER(KelData args) {
  MailArgs a{args};
  if (a.Missing(0)) throw MailError{99, "POP_USER requires a username"};
  MailCheckLine("POP_USER", "user name", a.Str(0));
  MailBuffers b;
  return TextReply(pop_send_user(a.Str(0), b), b, "pop_user:  ", a.Logging(1));
}

KelData POP_PASS(KelData args) {
  MailArgs a{args};
  if (a.Missing(0)) throw MailError{99, "POP_PASS requires a password"};
  MailCheckLine("POP_PASS", "password", a.Str(0), true);
  MailBuffers b;
  return TextReply(pop_send_password(a.Str(0), b), b, "pop_pass:  ", a.Logging(1));
}

KelData POP_APOP(KelData args) {
  MailArgs a{args};
  if (a.Missing(0) || a.Missing(1)) throw MailError{99, "POP_APOP requires a username and password"};
  MailCheckLine("POP_APOP", "user name", a.Str(0));
  MailCheckLine("POP_APOP", "digest", a.Str(1));
  MailBuffers b;
  return TextReply(pop_apop(a.Str(0), a.Str(1), b), b, "pop_apop:  ", a.Logging(2));
}

namespace {

// A count or size of a reply at the text: digits, within the range of an int.
bool ReadCount(const char*& text, int* value) {
  while (*text == ' ') ++text;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  errno = 0;
  char* end;
  const long long v = std::strtoll(text, &end, 10);
  if (errno == ERANGE || v > INT_MAX) return false;
  *value = int(v);
  text = end;
  return true;
}

// The two numbers a STAT or LIST reply gives; a reply that does not hold them, or
// whose numbers do not fit, fails the function instead of reading as other numbers.
KelData TwoNumbers(const char* prefix, MailBuffers& b, bool logging) {
  int first = 0, second = 0;
  const char* text = b.text.c_str();
  if (!ReadCount(text, &first) || !ReadCount(text, &second)) {
    b.text = "Reply not understood: " + b.text;
    MailFail(prefix, b, MAIL_ERR_READ, logging);
  }
  return KvAddIntToArray(KvAddIntToArray(KvMakeArray(0), 0, first), 1, second);
}

}  // namespace

KelData POP_STATUS(KelData args) {
  MailArgs a{args};
  MailBuffers b;
  int r = pop_get_status(b);
  if (r != 1) MailFail("pop_get_status:  ", b, r, a.Logging(0));
  return TwoNumbers("pop_get_status:  ", b, a.Logging(0));
}

KelData POP_STAT(KelData args) {
  MailBuffers b;
  return TextReply(pop_get_status(b), b, "pop_stat:  ", MailArgs{args}.Logging(0));
}

KelData POP_LIST(KelData args) {
  MailArgs a{args};
  MailBuffers b;
  int r = pop_list_message(a.Int(0), b);
  if (r != 1) MailFail("pop_list_message:  ", b, r, a.Logging(1));
  return TwoNumbers("pop_list_message:  ", b, a.Logging(1));
}

KelData POP_LIST2(KelData args) { return Listing(args, pop_list_message, pop_list_all_messages, "pop_list2:  "); }
KelData POP_UIDL(KelData args) { return Listing(args, pop_get_uid, pop_get_all_uids, "pop_uidl:  "); }

KelData POP_GETMSG(KelData args) {
  MailArgs a{args};
  MailBuffers b;
  int r = pop_get_message(a.Int(0), b);
  if (r != 1) MailFail("pop_get_message:  ", b, r, a.Logging(1));
  return Lines(b.text, false);
}

KelData POP_GETMSGHDR(KelData args) {
  MailArgs a{args};
  MailBuffers b;
  int r = pop_get_message_lines(a.Int(0), 10, b);
  if (r != 1) MailFail("pop_get_message_lines:  ", b, r, a.Logging(1));
  return Lines(b.text, false);
}

KelData POP_DELMSG(KelData args) {
  MailArgs a{args};
  MailBuffers b;
  int r = pop_delete_message(a.Int(0), b);
  if (r != 1) MailFail("pop_delete_message:  ", b, r, a.Logging(1));
  return KvMakeIntData(0);
}

KelData POP_NOAT(KelData args) { return Switch(args, pop_noat, "pop_noat:  "); }
KelData POP_UNRD(KelData args) { return Switch(args, pop_unrd, "pop_unrd:  "); }

KelData POP_RSET(KelData args) {
  MailBuffers b;
  return TextReply(pop_undelete_all_messages(b), b, "pop_rset:  ", MailArgs{args}.Logging(0));
}

KelData POP_NOOP(KelData args) {
  MailBuffers b;
  return TextReply(pop_noop(b), b, "pop_noop:  ", MailArgs{args}.Logging(0));
}

KelData POP_QUIT(KelData args) {
  MailBuffers b;
  return TextReply(pop_end_session(b), b, "pop_quit:  ", MailArgs{args}.Logging(0));
}

KelData POP_DISCONNECT(KelData args) {
  MailBuffers b;
  int r = pop_end_session(b);
  if (r != 1 && MailArgs{args}.Logging(0)) log_it(MailFailure("pop_end_session:  ", b));
  if (popSocket >= 0) close(popSocket);
  popSocket = -1;
  return KvMakeIntData(r == 1 ? -1 : 0);
}
