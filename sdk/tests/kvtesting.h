// Helpers for tests of KEL values and their encodings: catching a value error as its
// code, a number record that bypasses the canonical form, and a guard that frees
// a value at the end of a scope.
#pragma once

#include <cstring>
#include <string>

#include "kvvalue.h"

struct CaughtError {
  int code = 0;  // 0: nothing was raised
  std::string message;
};

// Runs fn with a catcher alive and reports the error it raised, if any.
template <class Fn>
CaughtError ErrorOf(Fn fn) {
  try {
    KvErrorCatcher catcher;
    fn();
  } catch (const KvException& e) {
    return {e.code, e.message};
  }
  return {};
}

// A number record holding v even when v is a small integer.
inline KelData RawNumber(double v) {
  auto* rec = static_cast<KelNumberRec*>(KvMalloc(sizeof(KelNumberRec)));
  rec->type = KV_TYPE_NUMBER;
  rec->value = v;
  return reinterpret_cast<KelData>(rec);
}

inline KelData Marked(KelData d) { return d | 1; }

struct Owned {
  KelData d;
  ~Owned() { KvFreeData(d); }
};
