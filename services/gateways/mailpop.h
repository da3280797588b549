// Pieces the mail service's functions share, and the functions themselves.
#pragma once

#include <string>

#include "kvvalue.h"
#include "mailtalk.h"

// The argument array of a function: texts (a missing one reads as ""), integers,
// and the logging argument (-1 asks for the failure message in the trace file).
struct MailArgs {
  KelData args;
  std::string Str(int i) const;
  int Int(int i) const;
  bool Missing(int i) const;
  bool Logging(int i) const;
};

// Fails the function: with the result and the message when err is 0 or the
// result is one of the service's own numbers, else with the suite number of err.
[[noreturn]] void MailRaise(int result, const std::string& message, int err);
// Builds the failure message from the prefix and the buffers, writes it to the
// trace file when logging, and fails the function.
[[noreturn]] void MailFail(const char* prefix, const MailBuffers& b, int result, bool logging);

// Fails the function with error 99 naming the field ("<function>: the <field> ...
// is not one line", MailLineRefusal) when the text holds CR or LF.
void MailCheckLine(const char* function, const char* field, const std::string& text, bool secret = false);

KelData POP_APOP(KelData args);
KelData POP_CONNECT(KelData args);
KelData POP_DISCONNECT(KelData args);
KelData POP_DELMSG(KelData args);
KelData POP_GETMSG(KelData args);
KelData POP_GETMSGHDR(KelData args);
KelData POP_LIST(KelData args);
KelData POP_LIST2(KelData args);
KelData POP_LOGIN(KelData args);
KelData POP_NOAT(KelData args);
KelData POP_NOOP(KelData args);
KelData POP_PASS(KelData args);
KelData POP_QUIT(KelData args);
KelData POP_RSET(KelData args);
KelData POP_STAT(KelData args);
KelData POP_STATUS(KelData args);
KelData POP_UIDL(KelData args);
KelData POP_UNRD(KelData args);
KelData POP_USER(KelData args);
KelData SMTP_SENDMSG(KelData args);
