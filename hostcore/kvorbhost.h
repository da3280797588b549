// Host services that the CORBA module calls: the user's name for request
// principals, and the call of a macro object's method when a server calls back.
// This host runs no macros: it records each call and answers with the value set.
#pragma once

#include <string>
#include <vector>

#include "kvvalue.h"

// The user's login name as a new string value, or null when there is none.
KelData KvfUserName();

// Calls the method named operation on the macro object (dex, uid) with the
// arguments (borrowed); the result is a new value the caller owns, or null.
KelData kelCallMethodOnObject(int dex, int uid, const char* operation, KelData arguments);

// The calls made, in order, and the value each call answers (copied per call;
// null by default).
struct KelMethodCall {
  int dex;
  int uid;
  std::string operation;
};
extern std::vector<KelMethodCall> KelMethodCalls;
extern KelData KelMethodCallResult;
