// The functions of the mail service that the mail macros call: the POP3 functions
// over one process-wide connection and SMTP_SENDMSG, each taking one argument
// array, and the table that names them for the host.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "kvvalue.h"

// A failed function: the service answers the request with this error.
struct MailError {
  int code;
  std::string text;
};

// An add-in function-table entry as the host reads it.
using MailHandler = KelData (*)(KelData args);
struct SSAddinFuncEntry {
  char* category;
  MailHandler handler;
  char* name;
  char* help;
  int32_t flag;
};

// The table of the service's functions, ended by an entry whose handler is null.
SSAddinFuncEntry* KvGetCallInfo();

// The service's answer to one request; a failed function throws MailError.
KelData MailDispatch(int code, KelData data);
