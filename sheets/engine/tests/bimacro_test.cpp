// The macro-call entry with an interpreter installed by the test, the host setting
// that refuses document-named macros, and the cell-context built-ins.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bimacro.h"
#include "formtable.h"
#include "keltext.h"
#include "kvdump.h"
#include "sshost.h"
#include "ssmacro.h"

namespace {

std::string gSeen;   // what the last call received, as text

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
  else if (n == "NOVAL") *result = 0;
  else if (n == "INT5") *result = KvMakeIntData(5);
  else if (n == "INF") *result = KvMakeFloatData(INFINITY);
  else if (n == "NASPL") *result = KvMakeFloatData(sSPLNA);
  else if (n == "ERRSPL") *result = KvMakeFloatData(sSPLERROR);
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

TEST(MacroCall, ResultKinds) {
  WithInterpreter w;
  checkFormulas({}, {
      {"=INT5()", 5, 100},
      {"=INF()", 0, SS_STATE_NUM},
      {"=NASPL()", 0, SS_STATE_NA},        // the number sSPLNA
      {"=ERRSPL()", 0, SS_STATE_ERROR},    // the number sSPLERROR
      {"=NOVAL()", 0, 100},                // no value at all
      {"=ARR()", 7, 100},                  // an array: the cell shows its first element
      {"=SUM(ARR())", 15, 100},
  });
}

// What the macro function receives for each kind of argument.
TEST(MacroCall, ArgumentElements) {
  WithInterpreter w;
  struct {
    const char *formula, *seen;
  } cases[] = {
      {"=ECHO(A1..B:A2)", "[[[[1],[2]],[[7],[null]]]]"},   // two sheets: three levels
      {"=ECHO({1,2;3,4})", "[[[1,2],[3,4]]]"},
      {"=ECHO(A5)", "[null]"},
      {"=ECHO(NA())", "[NA]"},
      {"=ECHO(1/0)", "[ERROR]"},
      {"=ECHO(\"\")", "['']"},
      {"=ECHO(B1,A2)", "['x',2]"},
      {"=ECHO(C1..D1)", "[[[null,'t']]]"},   // error cells are left out of ranges
  };
  EvalSheet s;
  const std::pair<const char*, const char*> fixture[] = {
      {"A1", "1"}, {"A2", "2"}, {"B1", "x"}, {"C1", "=NA()"}, {"D1", "=\"t\""}, {"B:A1", "7"}};
  for (const auto& [at, entry] : fixture) s.put(at, entry);
  int row = 10;
  for (const auto& c : cases) {
    gSeen.clear();
    s.put(cellAt('G', row++).c_str(), c.formula);
    s.recalc();
    EXPECT_EQ(gSeen, c.seen) << c.formula;
  }
}

// The range-to-value conversion on its own: empty texts are no element, and error
// cells become data values only when the function asks for them.
TEST(MacroCall, RangeValuesCarryErrorsOnlyWhenAsked) {
  EvalSheet s;
  const char* row1[] = {"=NA()", "=ERROR()", "=1/0", "=\"\"", "=\"t\"", "2"};
  for (int col = 0; col < 6; ++col) s.put((std::string(1, char('A' + col)) + "1").c_str(), row1[col]);
  s.recalc();
  const Rng row{0, 0, 0, 0, 6, 0};
  for (int flags : {0, SS_FUNC_ERRORS_AS_DATA}) {
    KelData v = ssGetRangeVals(s.ctx, &row, flags);
    std::string seen;
    describe(v, seen);
    EXPECT_EQ(seen, flags ? "[[NA,ERROR,ERROR,null,'t',2,null]]" : "[[null,null,null,null,'t',2,null]]");
    KvFreeData(v);
  }
  KelData v = getRangeVals(s.ctx, &row);
  EXPECT_EQ(KvArraySize(v), 1);
  KvFreeData(v);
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
  s.put("D9", "BOLD");
  s.put("E9", "1");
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
      {"=ATTRS(D9..E9)", "[1]"},                                // a range's cells one by one
      {"=ATTRS(\"BOLD\")", "[]"},                               // a key without its value
      {"=ATTRS(\"shade_style\",-1,\"SHADE_FGCOLOR\",\"g\",\"SHADE_BGCOLOR\",\"b\")",
       "[null,null,null,null,null,null,null,null,null,null,18,'g','b']"},
  };
  int row = 0;
  for (const Case& c : cases) {
    std::string at = cellAt('A', ++row);
    s.put(at.c_str(), c.formula);
    s.recalc();
    EXPECT_EQ(gStyle, c.style) << c.formula;
  }
  Zbuiltins[155].handler = gAttrs;
  EXPECT_NE(s.kind("A1"), SS_STATE_ERROR);
  EXPECT_EQ(s.kind("A5"), SS_STATE_ERROR);
  EXPECT_EQ(s.kind("A7"), SS_STATE_ARGS);
}

// CURRENT takes the value below its own frame, passing over the slots of open IFs.
TEST(CellContext, AttrsCurrentPrevious) {
  checkFormulas({}, {
      {"=5+CURRENT()", 10, 100},
      {"=CURRENT()", 0, 100},
      {"=2*(3+CURRENT())", 12, 100},
      {"=SUM({1,2},CURRENT())", 6, 100},   // an array below: its copy
      {"=IF(1,5+CURRENT(),0)", 10, 100},
      {"=IF(1,CURRENT(),0)", 0, 100},      // only the IF's own condition lies below
      {"=NA()+CURRENT()", 0, SS_STATE_NA},
      {"=CURRENT(1)", 0, SS_STATE_ARGS},
      {"=PREVIOUS(1)", 0, SS_STATE_ARGS},
      {"=ATTRS(1)", 0, SS_STATE_ERROR},
      {"=ATTRS(\"BOLD\",\"x\")", 0, SS_STATE_ERROR},
  });
  EvalSheet s;
  s.put("B1", "1");
  s.put("A1", "=IF(B1,\"x\",PREVIOUS())");
  s.put("A2", "=\"ab\" & CURRENT()");
  s.put("A3", "=PREVIOUS()+1");
  s.recalc();
  EXPECT_EQ(s.text("A1"), "x");
  EXPECT_EQ(s.text("A2"), "abab");
  EXPECT_EQ(s.num("A3"), 1);
  s.put("B1", "0");
  s.recalc();
  EXPECT_EQ(s.kind("A1"), 101);
  EXPECT_EQ(s.text("A1"), "x");
}

}  // namespace
