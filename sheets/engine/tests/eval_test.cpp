// The evaluator over real formulas: operators, references, texts, errors and their
// explanations, circles, IF's skipped branch, named expressions, deep chains and
// array formulas.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <string>
#include <vector>

#include "attrpool.h"
#include "callframe.h"
#include "calcvalue.h"
#include "cellhelp.h"
#include "evalsheet.h"
#include "evaluate.h"
#include "kvvalue.h"
#include "formula.h"
#include "names.h"
#include "ofruntime.h"
#include "refparse.h"
#include "sshost.h"
#include "tokens.h"

namespace {

// The help text the cell help posts, captured through an installed interpreter.
std::string gPosted;
int capture(const char* name, uintptr_t*, uintptr_t args) {
  if (std::string(name) == "ss_post_error_help_") gPosted = KvStrPtrFromArray(args, 0);
  return 0;
}

struct Sheet : EvalSheet {
  // The explanation kind the cell help finds for the cell.
  int explain(const char* a1) {
    KelInterpreter before = KelSetInterpreter(capture);
    gPosted.clear();
    Coord c = at(a1);
    HelpOnStatus(ctx, &c);
    KelSetInterpreter(before);
    return ctx->calcErr.kind;
  }
  // A1 holds 1 and every cell below it down to the last row adds 1 to the one above.
  void chain(int last) {
    put("A1", "1");
    char ref[32], text[32];
    for (int r = 2; r <= last; ++r) {
      std::snprintf(ref, sizeof ref, "A%d", r);
      std::snprintf(text, sizeof text, "=A%d+1", r - 1);
      put(ref, text);
    }
  }
  void typeConversion(bool on) {
    if (on) ctx->doc->calcFlags[1] |= CALC2_TYPE_CONV;
    else ctx->doc->calcFlags[1] &= uint8_t(~CALC2_TYPE_CONV);
  }
};

struct Case {
  const char* formula;
  int kind;          // 100 number, 101 text, else the error state
  double value;      // for 100
  const char* text;  // for 101
};

void expectCase(Sheet& s, const Case& c) {
  s.put("Z1", c.formula);
  s.recalc();
  EXPECT_EQ(s.kind("Z1"), c.kind) << c.formula;
  if (c.kind == 100) {
    EXPECT_DOUBLE_EQ(s.num("Z1"), c.value) << c.formula;
  } else if (c.kind == 101) {
    EXPECT_EQ(s.text("Z1"), c.text) << c.formula;
  }
}

TEST(Eval, OperatorsReferencesAndTexts) {
  Sheet s;
  s.typeConversion(false);
  s.put("A1", "5");
  s.put("A2", "abc");
  s.put("A3", "2");
  // A4 stays empty.
  const Case cases[] = {
      {"=A1*2+1", 100, 11, nullptr},
      {"=0.1+0.2-0.3", 100, 0, nullptr},            // the two operands are dbl_equal
      {"=2^10", 100, 1024, nullptr},
      {"=-A1", 100, -5, nullptr},
      {"=7/2", 100, 3.5, nullptr},
      {"=1/0", 108, 0, nullptr},
      {"=A2+1", 104, 0, nullptr},                   // text operand without type conversion
      {"=A2+A2", 100, 0, nullptr},                  // two texts add as 0
      {"=A1&\"x\"", 104, 0, nullptr},               // a number has no text without conversion
      {"=A4&\"abc\"", 101, 0, "abc"},
      {"=A4+\"abc\"", 101, 0, "abc"},              // + of a blank and a text concatenates
      {"=\"ab\"&A2", 101, 0, "ababc"},
      {"=1<\"a\"", 100, 1, nullptr},               // every number is below every text
      {"=\"a\"<\"B\"", 100, 0, nullptr},           // byte-wise
      {"=\"abc\"=\"ABC\"", 100, 0, nullptr},
      {"=A1>A3#AND#A3>1", 100, 1, nullptr},
      {"=#NOT#A1", 100, 0, nullptr},
      {"=A1=5#XOR#A3=2", 100, 0, nullptr},
      {"=A4+1", 100, 1, nullptr},                   // an empty cell is 0
      {"=(-8)^(1/3)", 104, 0, nullptr},             // a failing power is invalid arithmetic
      {"=1e305*1e300", 104, 0, nullptr},            // checked push: sSPLARITH
      {"=2e305*10", 110, 0, nullptr},               // beyond 1e306: ERR#NUM
  };
  for (const Case& c : cases) expectCase(s, c);
}

TEST(Eval, TypeConversion) {
  Sheet s;
  s.typeConversion(true);
  s.put("A1", "'12");
  const Case cases[] = {
      {"=A1+1", 100, 13, nullptr},
      {"=1&\"x\"", 101, 0, "1x"},
      // Numbers join as the General style writes them.
      {"=2.5&\"\"", 101, 0, "2.5"},
      {"=-1234567&\"\"", 101, 0, "-1234567"},
      {"=(1/3)&\"\"", 101, 0, "0.333333333"},
      {"=1E+20&\"\"", 101, 0, "1e+20"},
      {"=\"abc\"+1", 104, 0, nullptr},
  };
  for (const Case& c : cases) expectCase(s, c);
  EXPECT_EQ(s.explain("Z1"), 37);
}

TEST(Eval, ExplanationsOfErrors) {
  Sheet s;
  s.typeConversion(false);
  s.put("A1", "1");
  s.put("A2", "2");
  s.put("A3", "3");
  s.put("B1", "=1/0");
  s.put("B2", "=B1");        // reads a DIV/0 cell
  s.put("B4", "=B1+1");      // an error operand of an operator
  s.put("B3", "=A1..A3");     // row 3: the A3 of the column
  s.put("B5", "=A1..A3");     // row 5 lies outside the range
  s.put("B6", "=A1..B2+1");
  s.put("B7", "=-(A1..A3)");
  s.put("B8", "=\"abc\"+1");
  s.put("C2", "=-(A1..A3)");   // in a row of the range: still an error, not A2's value
  s.recalc();
  EXPECT_EQ(s.kind("B1"), 108);
  EXPECT_EQ(s.explain("B1"), 1);
  EXPECT_NE(gPosted.find("divide-by-zero"), std::string::npos) << gPosted;
  EXPECT_EQ(s.kind("B2"), 106);
  EXPECT_EQ(s.explain("B2"), 4);
  EXPECT_NE(gPosted.find("which has status ERR#DIV/0"), std::string::npos) << gPosted;
  EXPECT_EQ(s.kind("B4"), 104);
  EXPECT_EQ(s.explain("B4"), 4);
  EXPECT_EQ(s.kind("B3"), 100);
  EXPECT_EQ(s.num("B3"), 3);
  EXPECT_EQ(s.kind("B5"), 104);
  EXPECT_EQ(s.explain("B5"), 6);
  EXPECT_EQ(s.kind("B6"), 104);
  EXPECT_EQ(s.explain("B6"), 7);
  EXPECT_EQ(s.kind("B7"), 104);
  EXPECT_EQ(s.explain("B7"), 6);
  EXPECT_EQ(s.explain("B8"), 37);
  EXPECT_EQ(s.kind("C2"), 104);
  EXPECT_EQ(s.explain("C2"), 6);
  // The explained cell keeps its state.
  EXPECT_EQ(s.kind("B8"), 104);
}

TEST(Eval, ErrorsPropagateThroughChainsWithTheirStates) {
  Sheet s;
  s.put("A1", "=NA()");
  s.put("A2", "=A1*2");
  s.put("A3", "=A2+1");
  s.put("B1", "=1/0");
  s.put("B2", "=SUM(B1,1)");   // a built-in passes an error operand on
  s.put("B4", "=SUM(B5..B6)");
  s.put("B3", "=B2");
  s.recalc();
  EXPECT_EQ(s.kind("A1"), 105);
  EXPECT_EQ(s.kind("A2"), 105);
  EXPECT_EQ(s.kind("A3"), 105);
  EXPECT_EQ(s.kind("B2"), 106);
  EXPECT_EQ(s.explain("B2"), 4);   // the reference is explained before the built-in
  EXPECT_EQ(s.kind("B3"), 106);
  // Read through a range, the error is the built-in's explanation.
  s.put("B5", "=1/0");
  s.recalc();
  EXPECT_EQ(s.kind("B4"), 106);
  EXPECT_EQ(s.explain("B4"), 7);
  EXPECT_NE(gPosted.find("the built in function SUM references the cell\nB5 which has status ERR#DIV/0"),
            std::string::npos) << gPosted;
}

TEST(Eval, CirclesInTheNaturalOrderOnly) {
  Sheet s;
  s.put("A1", "=B1+1");
  s.put("B1", "=A1+1");
  s.recalc();
  EXPECT_EQ(s.kind("A1"), 107);
  EXPECT_EQ(s.kind("B1"), 107);
  s.put("C1", "=A1");
  s.recalc();
  EXPECT_EQ(s.kind("C1"), 104);
  EXPECT_EQ(s.explain("A1"), 4);
  EXPECT_NE(gPosted.find("B1 which has status CIRCULAR"), std::string::npos) << gPosted;

  // By rows, no circle: each pass reads the other cell's previous value.
  Sheet r;
  r.ctx->doc->calcStyle = 1;
  r.ctx->doc->iterations = 1;
  r.put("A1", "=B1+1");
  r.put("B1", "=A1+1");
  r.recalc();
  EXPECT_EQ(r.kind("A1"), 100);
  EXPECT_EQ(r.kind("B1"), 100);
  EXPECT_EQ(r.num("B1"), r.num("A1") + 1);
}

TEST(Eval, ARangeHoldingItsOwnCellIsCircular) {
  Sheet s;
  s.put("A1", "1");
  s.put("A2", "2");
  s.put("A3", "=SUM(A1..A3)");
  s.recalc();
  EXPECT_EQ(s.kind("A3"), 107);
  EXPECT_EQ(s.explain("A3"), 2);
  EXPECT_NE(gPosted.find("CIRCULAR status because\nit references the cell A3"), std::string::npos) << gPosted;
}

TEST(Eval, IfSkipsTheBranchNotTaken) {
  Sheet s;
  s.typeConversion(false);
  s.put("A1", "=1/0");
  s.put("B1", "=IF(0,1/0,2)");
  s.put("B2", "=IF(1,3)");
  s.put("B3", "=IF(0,A1,7)");   // A1 is not read: B3 does not become PENDING
  s.put("B4", "=IF(\"x\",1,2)");
  s.put("B5", "=IF(1,SUM(1,IF(0,1/0,4)),1/0)");
  s.recalc();
  EXPECT_EQ(s.kind("B1"), 100);
  EXPECT_EQ(s.num("B1"), 2);
  EXPECT_EQ(s.num("B2"), 3);
  EXPECT_EQ(s.kind("B3"), 100);
  EXPECT_EQ(s.num("B3"), 7);
  EXPECT_EQ(s.kind("B4"), 104);
  EXPECT_EQ(s.explain("B4"), 7);
  EXPECT_EQ(s.kind("B5"), 100);
  EXPECT_EQ(s.num("B5"), 5);
}

TEST(Eval, ConcatenationLimit) {
  Sheet s;
  // Long texts go straight into cells: typed entries are limited to 1,023 characters.
  auto putText = [&](const char* a1, size_t n) {
    Coord c = EvalSheet::at(a1);
    PutCell(s.ctx, 2, &c, SS_KIND_TEXT, 0, mkshared(s.ctx, std::string(n, 'x').c_str()), 0, 0);
  };
  putText("A1", 5000);
  putText("A2", 5239);
  putText("A3", 5240);
  s.put("B1", "=A1&A2");
  s.put("B2", "=A1&A3");
  s.recalc();
  EXPECT_EQ(s.kind("B1"), 101);
  EXPECT_EQ(s.text("B1").size(), 10239u);
  EXPECT_EQ(s.kind("B2"), 114);
  EXPECT_EQ(s.explain("B2"), 7);
}

TEST(Eval, ChainsDeeperThanTheRecursionLimitAreComputedInStages) {
  Sheet s;
  const int saved = SSCalcDepth;
  SSCalcDepth = 50;
  s.chain(400);
  s.put("A1", "10");
  s.recalc();
  SSCalcDepth = saved;
  EXPECT_EQ(s.kind("A400"), 100);
  EXPECT_EQ(s.num("A400"), 409);
  EXPECT_EQ(s.kind("A200"), 100);
  EXPECT_EQ(s.num("A200"), 209);
}

TEST(Eval, ReferenceOutsideTheSheetIsAnError) {
  Sheet s;
  s.put("A2", "=A1");
  s.recalc();
  // Move the reference above row 1 by editing the token (a copy would do this).
  CellObj* c = CellPtr(s.ctx, s.id("A2"));
  auto* f = static_cast<unsigned char*>(ObjPtr(s.ctx, c->content));
  SetTokWord(f + FORM_TOKENS_AT, 3, -5);
  ssMakeCellObs(s.ctx, s.id("A2"), 1);
  s.recalc();
  EXPECT_EQ(s.kind("A2"), 104);
  EXPECT_EQ(s.explain("A2"), 3);
}

TEST(Eval, ArrayFormulaSpreadsItsResult) {
  Sheet s;
  s.put("A1", "1");
  s.put("A2", "2");
  s.put("B1", "10");
  s.put("B2", "20");
  // An array formula over C1:D2 adds the two columns element by element.
  s.ctx->arrayEntry = 1;
  s.ctx->arraySel = Rng{0, 1, 2, 0, 3, 0};
  s.put("C1", "=A1..B2+100");
  s.ctx->arrayEntry = 0;
  s.recalc();
  EXPECT_EQ(s.num("C1"), 101);
  EXPECT_EQ(s.num("D1"), 110);
  EXPECT_EQ(s.num("C2"), 102);
  EXPECT_EQ(s.num("D2"), 120);
}

TEST(Eval, NamedExpressionsAndRanges) {
  Sheet s;
  s.put("A1", "4");
  s.put("A2", "6");
  RRng def;
  Rng r{0, 1, 0, 0, 0, 0};
  RngToRRng(s.ctx, &r, &def);
  uint32_t name = NameGen(s.ctx, "PAIR", 1);
  RedefName(s.ctx, name, &def);
  s.put("B1", "=SUM(PAIR)");
  s.put("B2", "=SUM(NOSUCH)");
  s.recalc();
  EXPECT_EQ(s.num("B1"), 10);
  EXPECT_EQ(s.kind("B2"), 109);
  s.put("A2", "16");
  s.recalc();
  EXPECT_EQ(s.num("B1"), 20);
}

}  // namespace

namespace {

TEST(Eval, NamedExpressionsComputeAsTheCellsOwnFormula) {
  Sheet s;
  s.put("A1", "4");
  s.put("A2", "x");
  uint32_t twice = NameGen(s.ctx, "TWICE", 1);
  uint32_t label = NameGen(s.ctx, "LABEL", 1);
  int msg = 0, pos = 0;
  char e1[] = "=A1*2", e2[] = "=A2&\"y\"";
  // Relative references: compiled at B1, they read the cell to the left of the user.
  const uint32_t f1 = GetExp(s.ctx, e1, 1, 0, 0, &msg, &pos);
  const uint32_t f2 = GetExp(s.ctx, e2, 1, 1, 0, &msg, &pos);
  ASSERT_NE(f1, 0u);
  ASSERT_NE(f2, 0u);
  NamePtr(s.ctx, twice)->exprForm = shareform(s.ctx, f1);
  NamePtr(s.ctx, label)->exprForm = shareform(s.ctx, f2);
  NamePtr(s.ctx, twice)->flags &= ~NAME_F_UNDEFINED;
  NamePtr(s.ctx, label)->flags &= ~NAME_F_UNDEFINED;
  s.put("B1", "=TWICE+1");
  s.put("B2", "=LABEL&\"!\"");
  s.recalc();
  EXPECT_EQ(s.kind("B1"), 100);
  EXPECT_EQ(s.num("B1"), 9);
  EXPECT_EQ(s.kind("B2"), 101);
  EXPECT_EQ(s.text("B2"), "xy!");
  // The cell keeps its own formula and state.
  EXPECT_EQ(s.kind("B1"), 100);
  EXPECT_FALSE(s.cell("B1")->hasFlag(CELL_F_OBS));
}

}  // namespace

namespace {

double wrongType(SSX*, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  *status = ARG_WRONGKIND;
  return 0;
}

TEST(Eval, ErrorsCarryTheirStateTexts) {
  Sheet s;
  BltHandler before = Zbuiltins[BLT_SUM].handler;
  Zbuiltins[BLT_SUM].handler = wrongType;
  s.put("A1", "=1/0");
  s.put("A2", "=ERR+1");      // a reference whose cell was deleted
  s.put("A3", "=REF");
  s.put("A4", "=SUM(1)");     // a built-in refusing its argument's kind
  s.put("A5", "=A1");
  s.recalc();
  Zbuiltins[BLT_SUM].handler = before;
  struct {
    const char* cell;
    const char* text;
  } const expected[] = {{"A1", "ERR#DIV/0"}, {"A2", "ERROR"}, {"A3", "ERR#REF"}, {"A4", "ERR#TYPE"},
                        {"A5", "PENDING"}};
  for (const auto& e : expected) EXPECT_STREQ(getErrorStr(s.ctx, s.kind(e.cell)), e.text) << e.cell;
  Zbuiltins[BLT_SUM].handler = wrongType;
  EXPECT_EQ(s.explain("A2"), 16);
  EXPECT_EQ(s.explain("A4"), 0);
  EXPECT_NE(gPosted.find("invalid arguments are passed"), std::string::npos) << gPosted;
  Zbuiltins[BLT_SUM].handler = before;
}

}  // namespace

namespace {

TEST(Eval, ABrokenTokenStreamEndsInAnErrorState) {
  Sheet s;
  s.put("A1", "=1+2*3");
  s.recalc();
  CellObj* c = CellPtr(s.ctx, s.id("A1"));
  auto* f = static_cast<unsigned char*>(ObjPtr(s.ctx, c->content));
  SetTokWord(f + FORM_TOKENS_AT, 0, 99);   // no such token kind
  ssMakeCellObs(s.ctx, s.id("A1"), 1);
  s.recalc();
  EXPECT_EQ(s.kind("A1"), 104);
  // A stream cut short: the last token runs past the object's size.
  s.put("A2", "=4*5");
  s.recalc();
  auto* g = static_cast<FormObj*>(ObjPtr(s.ctx, s.cell("A2")->content));
  const int32_t size = g->size;
  g->size = FORM_TOKENS_AT + 8;   // half the first number token
  ssMakeCellObs(s.ctx, s.id("A2"), 1);
  s.recalc();
  EXPECT_EQ(s.kind("A2"), 104);
  g->size = size;   // put back for the release
}

}  // namespace

namespace {

// A blank operand meets a text: the comparisons read it as the empty text, and without
// type conversion the arithmetic operators read both as 0.
TEST(Eval, BlankOperandsBesideTexts) {
  Sheet s;
  s.typeConversion(false);
  s.put("A2", "abc");
  // A4 stays empty.
  const Case cases[] = {
      {"=A4=\"\"", 100, 1, nullptr},
      {"=\"\"=A4", 100, 1, nullptr},
      {"=A4<>\"\"", 100, 0, nullptr},
      {"=A4>=\"\"", 100, 1, nullptr},
      {"=A4<\"a\"", 100, 1, nullptr},
      {"=A4=A2", 100, 0, nullptr},
      {"=A2>A4", 100, 1, nullptr},
      {"=A4=0", 100, 1, nullptr},       // beside a number a blank is still 0
      {"=A2-A4", 100, 0, nullptr},
      {"=A4*A2", 100, 0, nullptr},
      {"=A2#AND#A4", 100, 0, nullptr},
      {"=A2-1", 104, 0, nullptr},       // a text beside a number still needs conversion
  };
  for (const Case& c : cases) expectCase(s, c);
}

// A range reduced to one cell of an error state keeps the meaning the cell would have
// as a direct reference: N/A stays N/A, an error is an error operand.
TEST(Eval, IntersectedOperandsKeepTheirStates) {
  Sheet s;
  s.put("A1", "1");
  s.put("A2", "=NA()");
  s.put("A3", "=1/0");
  struct {
    const char *cell, *formula;
    int kind;
  } const rows[] = {
      {"B2", "=A1..A3*2", 105},   // row 2: A2, N/A
      {"D2", "=A2*2", 105},
      {"B3", "=A1..A3*2", 104},   // row 3: A3, ERR#DIV/0
      {"D3", "=A3*2", 104},
  };
  for (const auto& r : rows) s.put(r.cell, r.formula);
  s.recalc();
  for (const auto& r : rows) EXPECT_EQ(s.kind(r.cell), r.kind) << r.cell;
  EXPECT_EQ(s.explain("B3"), 4);
}

TEST(Eval, ConcatenationOfARangeIsAnError) {
  Sheet s;
  s.put("A1", "a");
  s.put("A2", "b");
  s.put("B2", "=A1..A3&\"x\"");
  s.put("B3", "=\"x\"&A1..A3");
  s.recalc();
  EXPECT_EQ(s.kind("B2"), 104);
  EXPECT_EQ(s.explain("B2"), 37);
  EXPECT_EQ(s.kind("B3"), 104);
}

// A unary operator on an array drops the whole item: the arguments around it stay.
TEST(Eval, UnaryOperatorOnAnArrayLeavesNoSlots) {
  Sheet s;
  s.put("A1", "=ISERROR(-{1,2})");
  s.put("A2", "=IF(1,-{1,2},3)");
  s.recalc();
  EXPECT_EQ(s.kind("A1"), 100);
  EXPECT_EQ(s.num("A1"), 1);
  EXPECT_EQ(s.kind("A2"), 104);
}

// With optimal calculation the range's cells are computed when the intersection reads
// them, so a deep chain there hands the limit up to the restarts.
TEST(Eval, AFinalRangeOverADeepChainIsComputedInStages) {
  Sheet s;
  const int saved = SSCalcDepth;
  SSCalcDepth = 50;
  s.ctx->doc->calcFlags[2] |= CALC3_OPTIMAL;
  s.chain(300);
  s.put("B300", "=A1..A300");
  s.put("A1", "10");
  // The range's cell first: the chain below it is still obsolete.
  EXPECT_EQ(CalcCell(s.ctx, s.id("B300"), 1, 299, 0), 1);
  SSCalcDepth = saved;
  EXPECT_EQ(s.kind("B300"), 100);
  EXPECT_EQ(s.num("B300"), 309);
}


// The explanations of the cell help, from a first calculation error record set by
// hand: the fields it names, and the general sentence for kinds without their own.
TEST(Eval, CellHelpSentences) {
  Sheet s;
  s.put("A1", "=1/0");
  s.put("C3", "=NA()");
  s.recalc();
  auto& e = s.ctx->calcErr;
  const char* general = "This cell contains status ERR#DIV/0 because \ninvalid arguments are passed to the function. ";
  struct {
    int kind, func;
    Coord ref;
    const char* text;
  } const rows[] = {
      {4, 0, {4, 1, 0}, "This cell contains status ERR#DIV/0 because it references cell\nB5 which has status 'empty'"},
      {4, 0, {2, 2, 0}, "This cell contains status ERR#DIV/0 because it references cell\nC3 which has status NA"},
      {4, 0, {2, 2, 300}, "This cell contains status ERR#DIV/0 because it references cell\n which has status "},
      {2, 0, {0, 3, 1}, "This cell has a CIRCULAR status because\nit references the cell B:D1 which either directly or "
                        "indirectly references this cell.\nIf this is intentional, use Row or Column calculation to "
                        "convert \nthe circularity to a 'forward reference.'"},
      {7, BLT_MACRO, {2, 2, 0}, "This cell contains status ERR#DIV/0 because\nthe built in function MACRO references "
                                "the cell\nC3 which has status NA"},
      {13, BLT_RCALC, {0, 0, 0}, "This cell contains status ERR#DIV/0 because the built in function RCALC was executed."},
      {16, 0, {0, 0, 0}, general},
      {39, 0, {0, 0, 0}, general},
      {0, 0, {0, 0, 0}, general},
  };
  for (const auto& r : rows) {
    e.helpCell = s.id("A1");
    e.func = r.func;
    e.row = r.ref.row;
    e.col = r.ref.col;
    e.sheet = r.ref.sheet;
    char* t = ssHelpCellText(s.ctx, r.kind);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, r.text) << r.kind;
    TaskFree(s.ctx->om.heap, t);
  }
  // A failed macro call: its name, the error and, when there is one, the detail.
  for (const char* detail : {"no such file", ""}) {
    KelData d = KvTaskMakeArray(s.ctx->task, 4);
    const char* parts[] = {"A1", "load_it", detail, "IO"};
    for (int i = 0; i < 4; ++i) d = KvTaskWriteArray(s.ctx->task, d, i, KvTaskMakeStrData(s.ctx->task, -1, parts[i]));
    if (s.ctx->macroErrDetail) KvTaskFreeData(s.ctx->task, s.ctx->macroErrDetail);
    s.ctx->macroErrDetail = d;
    char* t = ssHelpCellText(s.ctx, 36);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t, *detail ? "This cell has ERROR status because\n when it called function \"load_it\" the\n\"IO\" error "
                              "occured\nwith \"no such file\"."
                            : "This cell has ERROR status because\n when it called function \"load_it\" the\n\"IO\" error "
                              "occured.");
    TaskFree(s.ctx->om.heap, t);
  }
}


// A date built-in raises the implied number style: a result cell without a style of its
// own takes the date style, a cell with one keeps it, and other cells are untouched.
TEST(Eval, ResultCellsTakeTheImpliedNumberStyle) {
  Sheet s;
  s.put("A1", "5");
  s.put("B1", "=DATE(2020,1,1)");
  s.put("B2", "=B1+1");
  s.put("C1", "=DATE(2020,1,1)");
  AttrSet own{};
  own.given = ASET_STYLE;
  own.style.code = 2;
  own.style.prec = 3;
  ssSetCellAllAttrs(s.ctx, CellPtr(s.ctx, s.id("C1")), &own);
  s.recalc();
  EXPECT_EQ(SS_GET_CELL_STYLE(s.ctx, s.id("B1")), 8);
  EXPECT_EQ(SS_GET_CELL_PREC(s.ctx, s.id("B1")), 4);
  EXPECT_EQ(SS_GET_CELL_STYLE(s.ctx, s.id("C1")), 2);
  EXPECT_EQ(SS_GET_CELL_STYLE(s.ctx, s.id("A1")), SS_GET_DEF_NUM_STYLE(s.ctx));
  EXPECT_NE(SS_GET_DEF_NUM_STYLE(s.ctx), 8);
}


double notANumber(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  ssFastForward(ctx);   // the arguments are taken
  *status = ARG_OK;
  return std::nan("");
}

// A built-in that answers with not-a-number gives invalid arithmetic, as a result out
// of range does: the cell never holds it as a value.
TEST(Eval, NotANumberIsInvalidArithmetic) {
  Sheet s;
  BltHandler before = Zbuiltins[BLT_SUM].handler;
  Zbuiltins[BLT_SUM].handler = notANumber;
  s.put("A1", "=SUM(1)");
  s.put("A2", "=SUM(1)+1");
  s.recalc();
  EXPECT_EQ(s.kind("A1"), 104);
  EXPECT_EQ(s.explain("A1"), 1);
  EXPECT_EQ(s.kind("A2"), 104);
  Zbuiltins[BLT_SUM].handler = before;
}

// The recursion limit follows the stack limit, 500 computations per 8,192,000 bytes,
// between 100 and what the document's 16-bit depth counter holds.
TEST(Eval, RecursionLimitFollowsTheStackLimit) {
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_STACK, &saved), 0);
  const int savedDepth = SSCalcDepth;
  struct {
    rlim_t stack;
    int depth;
  } const rows[] = {{8u << 20, 500},          {4u << 20, 100}, {1u << 20, 100}, {64u << 20, 4000},
                    {rlim_t(4) << 30, INT16_MAX}, {RLIM_INFINITY, 100}};
  for (const auto& r : rows) {
    if (saved.rlim_max != RLIM_INFINITY && r.stack > saved.rlim_max) continue;
    rlimit lim = saved;
    lim.rlim_cur = r.stack;
    ASSERT_EQ(setrlimit(RLIMIT_STACK, &lim), 0);
    SSSetCalcDepth();
    EXPECT_EQ(SSCalcDepth, r.depth) << r.stack;
  }
  setrlimit(RLIMIT_STACK, &saved);
  SSCalcDepth = savedDepth;
}


// A computed cell whose value stayed is redrawn only when calculation is on command:
// there it was shown as obsolete.
TEST(Eval, UnchangedResultsAreRedrawnOnlyOnCommand) {
  for (int mode : {1, 0}) {
    Sheet s;
    s.put("A1", "1");
    s.put("B1", "=A1*0");
    s.recalc();
    s.ctx->doc->calcMode = int16_t(mode);
    s.put("A1", "2");
    ResetChanged(s.ctx, s.id("B1"), -1);
    s.recalc();
    EXPECT_FALSE(s.cell("B1")->hasFlag(CELL_F_OBS)) << mode;
    EXPECT_EQ(GetChanged(s.ctx, s.id("B1"), -1), mode == 1 ? 0 : 1) << mode;
  }
}

}  // namespace
