// Macro argument arrays written out in tests.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "kvvalue.h"

// A new array holding the values (which it takes).
inline KelData arr(std::initializer_list<KelData> items) {
  KelData a = KvMakeArray(int(items.size()));
  int i = 0;
  for (KelData v : items) KvAddDataToArray(a, i++, v);
  return a;
}

// One element of an argument array written out in a test: missing, a text, an integer,
// a number, or a value the array takes over.
struct MacroArg {
  enum { Null, Text, Int, Real, Value } kind;
  std::string text;
  double number = 0;
  KelData value = 0;
  MacroArg() : kind(Null) {}
  MacroArg(const char* s) : kind(Text), text(s) {}
  MacroArg(const std::string& s) : kind(Text), text(s) {}
  MacroArg(int i) : kind(Int), number(i) {}
  MacroArg(double d) : kind(Real), number(d) {}
  static MacroArg of(KelData v) {
    MacroArg a;
    a.kind = Value, a.value = v;
    return a;
  }
};
inline KelData makeArgs(const std::vector<MacroArg>& items) {
  KelData a = KvMakeArray(int(items.size()));
  for (size_t i = 0; i < items.size(); i++) {
    const MacroArg& x = items[i];
    const int k = int(i);
    if (x.kind == MacroArg::Text) a = KvAddStrToArray(a, k, x.text.c_str());
    else if (x.kind == MacroArg::Int) a = KvAddIntToArray(a, k, int(x.number));
    else if (x.kind == MacroArg::Real) a = KvAddFloatToArray(a, k, x.number);
    else if (x.kind == MacroArg::Value) a = KvAddDataToArray(a, k, x.value);
  }
  return a;
}
