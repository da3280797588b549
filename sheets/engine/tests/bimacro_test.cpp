// The macro-call entry with an interpreter installed by the test, the host setting
// that refuses document-named macros, and the cell-context built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "formtable.h"
#include "kvdump.h"
#include "sshost.h"
#include "ssmacro.h"

namespace {

std::string gSeen;   // what the last call received, as text

void describe(uintptr_t v, std::string& out) {
  if (!v) out += "null";
  else if (KvSSIsNa(v)) out += "NA";
  else if (KvSSIsError(v)) out += "ERROR";
  else if (KvIsArray(v)) {
    out += "[";
    for (int i = 0; i < KvArraySize(v); ++i) {
      if (i) out += ",";
      describe(KvArrayElement(v, i), out);
    }
    out += "]";
  } else if (KvIsString(v)) out += std::string("'") + KvStrPtrFromDataPtr(v) + "'";
  else out += KvStrFromDataPtr(v);
}

int interpreter(const char* name, uintptr_t* result, uintptr_t args) {
  std::string n = name;
  gSeen.clear();
  describe(args, gSeen);
  if (n == "ECHO") *result = KvMakeFloatData(KvArraySize(args));
  else if (n == "ABC") *result = KvMakeStrData(-1, "abc");
  else if (n == "ARR") *result = KvAddFloatToArray(KvAddFloatToArray(KvMakeArray(0), 0, 7), 1, 8);
  else if (n == "NAN") *result = KvMakeFloatData(NAN);
  else if (n == "NAV") *result = KvSSMakeNaData();
  else if (n == "ERRV") *result = KvSSMakeErrorData();
  else if (n == "FAILS") {
    *result = KvAddStrToArray(KvAddStrToArray(KvMakeArray(0), 0, "boom"), 1, "at line 3");
    return 5;
  } else return KEL_NO_SUCH_FUNCTION;
  return 0;
}

struct WithInterpreter {
  KelInterpreter before = KelSetInterpreter(interpreter);
  ~WithInterpreter() { KelSetInterpreter(before); }
};

std::string detail(SSX* ctx, int i) {
  const char* t = ctx->macroErrDetail ? KvStrPtrFromArray(ctx->macroErrDetail, i) : nullptr;
  return t ? t : "";
}

TEST(MacroCall, ArgumentsAndResults) {
  WithInterpreter w;
  checkFormulas({{"A1", "1"}, {"B2", "x"}, {"C1", "=ERROR()"}},
                {
                    {"=ECHO(1,\"a\",A1..B2)", 3, 100},
                    {"=ABC()", 0, 101},
                    {"=NAN()", 0, SS_STATE_NUM},
                    {"=NAV()", 0, SS_STATE_NA},
                    {"=ERRV()", 0, SS_STATE_ERROR},
                    {"=ECHO(C1)", 1, 100},   // an error argument does not stop the call
                    {"=NOSUCH(1)", 0, SS_STATE_NAME},
                });
  EvalSheet s;
  s.put("A1", "1");
  s.put("B2", "x");
  s.put("C1", "=ERROR()");
  s.put("Z1", "=ECHO(1,\"a\",A1..B2,C1)");
  s.recalc();
  // The range is rows of columns; empty and error cells are null elements.
  EXPECT_EQ(gSeen, "[1,'a',[[1,null],[null,'x']],ERROR]");
  s.put("Z2", "=ABC()");
  KVTrace = 1;
  testing::internal::CaptureStderr();
  s.recalc();
  std::string trace = testing::internal::GetCapturedStderr();
  KVTrace = 0;
  EXPECT_EQ(s.text("Z2"), "abc");
  EXPECT_NE(trace.find("calling function 'ABC' from cell "), std::string::npos) << trace;
  EXPECT_NE(trace.find("returned from function 'ABC' in cell "), std::string::npos) << trace;
}

TEST(MacroCall, FailuresLeaveTheirDetail) {
  {
    EvalSheet s;   // no interpreter: no such function
    s.put("C3", "=FOO(1)");
    s.recalc();
    EXPECT_EQ(s.kind("C3"), SS_STATE_NAME);
    EXPECT_NE(detail(s.ctx, 0).find("C3"), std::string::npos) << detail(s.ctx, 0);
    EXPECT_EQ(detail(s.ctx, 1), "FOO");
  }
  WithInterpreter w;
  {
    EvalSheet s;
    s.put("A1", "=FAILS()");
    s.recalc();
    EXPECT_EQ(s.kind("A1"), SS_STATE_ERROR);
    EXPECT_EQ(detail(s.ctx, 1), "FAILS");
    EXPECT_EQ(detail(s.ctx, 2), "at line 3");
    EXPECT_EQ(detail(s.ctx, 3), "boom");
  }
  {
    // The host's setting refuses every macro a document names.
    KvSSSetDocumentMacros(0);
    EvalSheet s;
    gSeen = "untouched";
    s.put("A1", "=ECHO(1)");
    s.recalc();
    KvSSSetDocumentMacros(1);
    EXPECT_EQ(s.kind("A1"), SS_STATE_ERROR);
    EXPECT_EQ(gSeen, "untouched");
    EXPECT_EQ(detail(s.ctx, 1), "ECHO");
  }
}

// ATTRS's cell-format array, captured around the real handler.
BltHandler gAttrs = nullptr;
std::string gStyle;
double captureAttrs(SSX* ctx, int16_t* status, int32_t* str, uintptr_t* style, uintptr_t* array,
                    Rng** ref, int32_t* implied) {
  double v = gAttrs(ctx, status, str, style, array, ref, implied);
  gStyle.clear();
  describe(*style, gStyle);
  return v;
}

TEST(CellContext, AttrsBuildsACellFormat) {
  EvalSheet s;
  s.put("Z9", "=1");
  s.recalc();   // the built-ins are installed before the handler is wrapped
  gAttrs = Zbuiltins[155].handler;
  Zbuiltins[155].handler = captureAttrs;
  struct Case {
    const char* formula;
    const char* style;
  } cases[] = {
      {"=ATTRS(\"bold\",1.7,\"COLOR\",\"red\")", "[1,null,null,null,'red']"},
      {"=ATTRS(\"SHADE_STYLE\",25)", "[null,null,null,null,null,null,null,null,null,null,18]"},
      {"=ATTRS(\"XYZ\",\"BOLD\",1)", "[1]"},   // an unknown key takes no value
      {"=ATTRS(\"SHADE\",\"blue\",\"TIMER\",2.5)",
       "[null,null,null,null,null,null,null,null,null,null,0,null,'blue',2.5]"},
      {"=ATTRS(\"ITALIC\",1,\"ULINE\",\"x\")", "[null,1]"},   // what was written stays
  };
  int row = 0;
  for (const Case& c : cases) {
    std::string at = "A" + std::to_string(++row);
    s.put(at.c_str(), c.formula);
    s.recalc();
    EXPECT_EQ(gStyle, c.style) << c.formula;
  }
  Zbuiltins[155].handler = gAttrs;
  EXPECT_NE(s.kind("A1"), SS_STATE_ERROR);
  EXPECT_EQ(s.kind("A5"), SS_STATE_ERROR);
}

TEST(CellContext, AttrsCurrentPrevious) {
  checkFormulas({}, {
      {"=5+CURRENT()", 10, 100},
      {"=CURRENT()", 0, 100},
      {"=ATTRS(1)", 0, SS_STATE_ERROR},
      {"=ATTRS(\"BOLD\",\"x\")", 0, SS_STATE_ERROR},
  });
  EvalSheet s;
  s.put("B1", "1");
  s.put("A1", "=IF(B1,\"x\",PREVIOUS())");
  s.recalc();
  EXPECT_EQ(s.text("A1"), "x");
  s.put("B1", "0");
  s.recalc();
  EXPECT_EQ(s.kind("A1"), 101);
  EXPECT_EQ(s.text("A1"), "x");
}

}  // namespace
