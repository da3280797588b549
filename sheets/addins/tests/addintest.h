// What the add-in tests share: the add-in setting, in place before the program's
// first spreadsheet context installs the add-ins (in load order: the date library
// before the financial one), and calls of an add-in function by name.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "evalsheet.h"
#include "kvvalue.h"
#include "ssaddins.h"

// The libraries this test program loads, in load order.
inline const std::vector<std::string>& AddinPaths() {
  static const std::vector<std::string> paths = {
      KV_ADDIN_SHEETDATE,
#ifdef KV_ADDIN_SHEETFIN
      KV_ADDIN_SHEETFIN,
#endif
#ifdef KV_ADDIN_SHEETSTAT
      KV_ADDIN_SHEETSTAT,
#endif
  };
  return paths;
}

// Sets the add-in setting and makes a first context, which installs the add-ins.
inline bool InstallAddins() {
  static const bool done = [] {
    std::string list;
    for (const std::string& p : AddinPaths()) list += (list.empty() ? "" : ":") + p;
    setenv("KV_SS_ADDINS", list.c_str(), 1);
    EvalSheet first;
    return true;
  }();
  return done;
}

// An argument array of numbers and texts, each given as a string: "'text" a text,
// "" a null element, anything else a number.
inline KelData Args(const std::vector<std::string>& items) {
  KelData a = KvMakeArray(0);
  for (size_t i = 0; i < items.size(); ++i) {
    const std::string& t = items[i];
    if (t.empty()) a = KvAddDataToArray(a, int(i), KV_NULL);
    else if (t[0] == '\'') a = KvAddStrToArray(a, int(i), t.c_str() + 1);
    else a = KvAddFloatToArray(a, int(i), std::strtod(t.c_str(), nullptr));
  }
  return a;
}

// What one call of an add-in function raised: its code, text and source ("" for none).
struct Raised {
  int code = 0;
  std::string text, source;
  double value = 0;   // the result when nothing was raised
};

// Calls the function by name with the argument array (which it frees).
inline Raised CallAddin(const char* name, KelData args) {
  Raised r;
  uintptr_t result = 0;
  r.code = ssAddinCall(name, &result, args);
  if (r.code == 0) {
    r.value = KvFloatFromDataPtr(result);
  } else if (result) {
    const char* t = KvStrPtrFromArray(result, 0);
    const char* s = KvStrPtrFromArray(result, 1);
    r.text = t ? t : "";
    r.source = s ? s : "";
  }
  KvFreeData(result);
  KvFreeData(args);
  return r;
}

// A case of a raised error: the function, its arguments, the text and the source.
struct RaiseCase {
  const char* name;
  std::vector<std::string> args;
  const char* text;
  std::string source;
};

// A number as the date check prints it into a source text.
inline std::string Printed(double v) {
  char text[2048];
  std::snprintf(text, sizeof text, "%lf", v);
  return text;
}

inline void ExpectRaised(const std::vector<RaiseCase>& cases) {
  for (const RaiseCase& c : cases) {
    Raised r = CallAddin(c.name, Args(c.args));
    EXPECT_EQ(r.code, 1) << c.name << " gave " << r.value;
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.source, c.source) << c.name << " " << c.text;
  }
}
