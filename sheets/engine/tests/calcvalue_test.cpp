// The evaluator's value stack and reserved values: items survive a push and a pop
// whole, statuses map to the cell states and texts a user sees, short stacks and
// broken items give errors, and texts compare byte by byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "calcvalue.h"
#include "cellhelp.h"
#include "funcs.h"
#include "numcmp.h"
#include "ofruntime.h"
#include "sheetdoc.h"
#include "shared.h"
#include "tokens.h"

namespace {

// Drives the evaluator's stack directly, without compiling a formula: tests push values, items and
// ranges, then read them back from the top, so they come out in reverse order. The stack, the
// explanation record in calcErr and the shared texts hang off one context, so within a test each
// block relies on the depth the block before it left. Tables pin how reserved values and argument
// statuses map to states, texts and error values. The number comparisons need no context and run
// outside the fixture.
class Stack : public ::testing::Test {
 protected:
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  void SetUp() override { ssLoadVocabulary(ctx); }
  // Takes the top item and drops its state and style. A test that checks the state has to call
  // ssCalcSetItem itself.
  CalcItem pop() {
    CalcItem it;
    int state = 200;
    uintptr_t style = 0;
    ssCalcSetItem(ctx, &it, &state, &style);
    return it;
  }
};

// "Nothing" and KEL values share state 100 with ordinary numbers. Magnitude matters too: -1e306 is
// still a number, while -5e306 and 1.5e306 give state 110.
TEST_F(Stack, FinalValuesGiveTheCellStateAndItsText) {
  struct {
    double value;
    int state;
    const char* text;
  } cases[] = {
      {42.5, 100, ""},           {-1e306, 100, ""},          {sSPLNOTHING, 100, ""},
      {sSPLKEL, 100, ""},        {sSPLTEXT, 101, ""},        {sSPLERROR, 104, "ERROR"},
      {sSPLNA, 105, "NA"},       {sSPLPEND, 106, "PENDING"}, {sSPLCIRC, 107, "CIRCULAR"},
      {sSPLCIRCREF, 107, "CIRCULAR"}, {sSPLDIVZERO, 108, "ERR#DIV/0"},
      {sSPLNAMEERR, 109, "ERR#NAME"}, {sSPLNUMERR, 110, "ERR#NUM"}, {-5e306, 110, "ERR#NUM"},
      {1.5e306, 110, "ERR#NUM"}, {sSPLTYPEERR, 111, "ERR#TYPE"}, {sSPLREFERR, 112, "ERR#REF"},
      {sSPLARGSERR, 113, "ERR#ARGS"}, {sSPLFAILERR, 114, "ERR#FAIL"}, {sSPLDBERR3, 117, "ERR#DB3"},
  };
  for (auto c : cases) {
    int state = getCellStateFromErrorVal(ctx, c.value);
    EXPECT_EQ(state, c.state) << c.value;
    EXPECT_STREQ(getErrorStr(ctx, state), c.text) << c.value;
  }
  // No value in the table leads to 103 or 200, so their texts are checked from the state alone.
  EXPECT_STREQ(getErrorStr(ctx, 103), "OBSOLETE");
  EXPECT_STREQ(getErrorStr(ctx, 200), "");
}

TEST_F(Stack, ArgumentStatusesBecomeTheirErrorValues) {
  struct {
    int status;
    double value;
  } cases[] = {{0, sSPLARGSERR}, {17, sSPLARGSERR}, {1, sSPLBADARG}, {3, sSPLNA}, {6, sSPLCIRCREF},
               {10, sSPLTYPEERR}, {11, sSPLDIVZERO}, {12, sSPLREFERR}, {19, sSPLDBERR1},
               {34, sSPLDBERR1}, {35, sSPLERROR}, {39, 0.0}, {40, sSPLARITH}, {99, sSPLERROR}};
  // The rows probe the edges of the mapping: 19 and 34 both give sSPLDBERR1, 35 is a general
  // error, 39 gives a plain zero, and the unknown 99 falls back to sSPLERROR.
  for (auto c : cases) EXPECT_EQ(getErrorValFromArgError(ctx, c.status), c.value) << c.status;
}

TEST_F(Stack, EveryItemComesBackWhole) {
  uint32_t text = mkshared(ctx, "hello");
  CalcDoPush(ctx, sSPLFLAG, 0, 0);
  CalcItem num{}, str{}, addr{}, kel{};
  num.kind = CI_NUMBER, num.value = -3.25;
  str.kind = CI_STRING, str.str = text;
  // Large row, column and sheet numbers, so a coordinate cut to fewer bits on the stack would come
  // back different.
  addr.kind = CI_ADDRESS, addr.addr = Coord{32766, 701, 255};
  // A handle wider than 32 bits, to show that it is not shortened on its way through the stack.
  kel.kind = CI_KEL, kel.kel = uintptr_t(0x123456789abcULL);
  for (const CalcItem* it : {&num, &str, &addr}) ssCalcPushItem(ctx, it);
  // The fields are first row, last row, first column, first sheet, last column, last sheet: rows 7
  // to 32766, columns 3 to 701, sheets 1 to 255.
  Rng r{7, 32766, 3, 1, 701, 255};
  ssCalcPushRange(ctx, &r);
  ssCalcPushItem(ctx, &kel);
  CalcDoPush(ctx, sSPLEMPTY, 0, 0);

  EXPECT_EQ(pop().kind, CI_BLANK);
  CalcItem k = pop();
  EXPECT_EQ(k.kind, CI_KEL);
  EXPECT_EQ(k.kel, kel.kel);
  CalcItem g = pop();
  ASSERT_EQ(g.kind, CI_RANGE);
  EXPECT_EQ(std::memcmp(&g.rng, &r, sizeof r), 0);
  CalcItem a = pop();
  ASSERT_EQ(a.kind, CI_ADDRESS);
  EXPECT_EQ(a.addr.row, 32766);
  EXPECT_EQ(a.addr.col, 701);
  EXPECT_EQ(a.addr.sheet, 255);
  CalcItem s = pop();
  EXPECT_EQ(s.kind, CI_STRING);
  EXPECT_EQ(s.str, text);
  EXPECT_EQ(pop().value, -3.25);
  int state = 200;
  uintptr_t style;
  CalcItem f;
  ssCalcSetItem(ctx, &f, &state, &style);   // the argument-list marker reads as an error
  EXPECT_EQ(f.kind, CI_ERROR);
  EXPECT_EQ(state, 104);
  // Seven pushes and seven pops: the range and the KEL value each came off as one item.
  EXPECT_EQ(ssCalcDepthOfStack(ctx), 0);
  strfree(ctx, text);
}

TEST_F(Stack, ShortStacksAndOutOfRangeValuesGiveErrors) {
  double v = 1;
  uintptr_t style = 77;
  doCalcPop(ctx, &v, &style);
  EXPECT_EQ(v, sSPLERROR);
  EXPECT_EQ(style, 77u);   // untouched
  CalcDoPush(ctx, 5, 0, 0);
  CalcItem l, r;
  int state;
  uintptr_t ls, rs;
  // A pair needs two items. With only the 5 there, PopPair returns 0 and reports state 104.
  EXPECT_EQ(PopPair(ctx, &l, &r, &state, &ls, &rs), 0);
  EXPECT_EQ(state, 104);
  EXPECT_EQ(ssCalcDepthOfStack(ctx), 1);   // nothing popped
  CalcDoPush(ctx, sSPLNA, 0, 0);
  EXPECT_EQ(PopPair(ctx, &l, &r, &state, &ls, &rs), 1);
  // The deeper item is the left operand and the top one the right, so 5 is left and N/A right.
  EXPECT_EQ(l.value, 5);
  EXPECT_EQ(r.kind, CI_NA);

  // Checked pushes turn overflowing magnitudes into invalid arithmetic, but not "nothing";
  // the first one is explained for the cell the help asks about.
  ctx->evalCell = 5;
  ctx->evalCoord = Coord{3, 2, 0};
  ctx->calcErr.helpCell = 5;
  // The order matters: recorded stays 1 after the first refusal, so the two values that pass come
  // first. The limit lies between 2.9e307 and 3e307 in magnitude, and NaN is refused as well.
  for (double x : {sSPLNOTHING, 2.9e307, 3e307, -3e307, std::nan("")}) {
    CalcDoPush(ctx, x, 1, 0);
    CalcPop(ctx, &v, &style);
    EXPECT_EQ(v, x == sSPLNOTHING || x == 2.9e307 ? x : sSPLARITH) << x;
    EXPECT_EQ(ctx->calcErr.recorded, x == sSPLNOTHING || x == 2.9e307 ? 0 : 1) << x;
  }
  EXPECT_EQ(ctx->calcErr.kind, 1);
  EXPECT_EQ(ctx->calcErr.row, 3);
  EXPECT_EQ(ctx->calcErr.col, 2);
  HelpInfo(ctx, 5, 37, 0, 0, 0);   // only the first explanation stays
  EXPECT_EQ(ctx->calcErr.kind, 1);
  CalcDoPush(ctx, sSPLEMPTY, 0, 0);
  CalcPop(ctx, &v, &style);
  EXPECT_EQ(v, 0.0);   // an empty cell's value

  // A range that lost its closing bracket is dropped whole before the status.
  CalcDoPush(ctx, 9, 0, 0);
  CalcDoPush(ctx, sSPLRANGE, 0, 0);
  CalcDoPush(ctx, 1, 0, 0);
  CalcDoPush(ctx, 2, 0, 0);
  PushStatus(ctx, sSPLRANGE);
  // Four entries were pushed: 9, the bracket, 1 and 2. The last three go and one error comes,
  // which leaves 9 and the error.
  EXPECT_EQ(ssCalcDepthOfStack(ctx), 2);
  EXPECT_EQ(pop().kind, CI_ERROR);
  // With no open bracket to unwind, the status simply lands on top of the 9.
  PushStatus(ctx, sSPLCIRCREF);
  EXPECT_EQ(pop().kind, CI_CIRC);
  EXPECT_EQ(pop().value, 9);
  // So is a KEL value item: its handle and opening bracket go with it.
  CalcDoPush(ctx, 9, 0, 0);
  CalcDoPush(ctx, sSPLKEL, 0, 0);
  CalcDoPush(ctx, 1, 0, 0);
  PushStatus(ctx, sSPLKEL);
  EXPECT_EQ(ssCalcDepthOfStack(ctx), 2);
  EXPECT_EQ(pop().kind, CI_ERROR);
  EXPECT_EQ(pop().value, 9);
}

TEST_F(Stack, TextsCompareByteByByteAndRangesKnowTheirShape) {
  struct {
    const char* l;
    const char* r;
    int op, want;
  } cases[] = {{"abc", "abc", ZTK_EQ, 1}, {"abc", "ABC", ZTK_EQ, 0}, {"b", "a", ZTK_GT, 1},
               {"a", "a", ZTK_GE, 1},     {"B", "a", ZTK_LT, 1},     {"a", "b", ZTK_LE, 1},
               {"a", "", ZTK_NE, 1},      {"a", "a", ZTK_PLUS, 0}};
  // Capital B sorts before small a because its byte is smaller; there is no case folding. An
  // operator that is no comparison, such as ZTK_PLUS, gives 0.
  for (auto c : cases) EXPECT_EQ(ss_str_logical(ctx, c.l, c.r, c.op), c.want) << c.l << c.op << c.r;
  uint32_t x = mkshared(ctx, "x");
  EXPECT_EQ(str_logical(ctx, 0, x, ZTK_LT), 1);   // no string is the empty text
  strfree(ctx, x);
  Rng row{2, 2, 0, 0, 9, 0}, col{0, 9, 3, 0, 3, 0}, block{0, 9, 0, 0, 9, 0};
  // The result tells the shapes apart: 1 for a single row, 2 for a single column, 0 for a block.
  EXPECT_EQ(rngIsVector(ctx, &row), 1);
  EXPECT_EQ(rngIsVector(ctx, &col), 2);
  EXPECT_EQ(rngIsVector(ctx, &block), 0);
}

TEST(NumberCompare, EqualWithinAPartIn1e15AndExactAgainstZero) {
  struct {
    double a, b;
    int eq, gt, lt;
  } cases[] = {
      {0.1 + 0.2, 0.3, 1, 0, 0},          {1.0, 1.0 + 1e-16, 1, 0, 0},
      {1.0, 1.0 + 1e-14, 0, 0, 1},        {1e300, 1e300 * (1 + 1e-16), 1, 0, 0},
      {0.0, 1e-300, 0, 0, 1},             {-0.0, 0.0, 1, 0, 0},
      {2.0, 1.0, 0, 1, 0},                {-5.0, -5.0, 1, 0, 0},
      {NAN, NAN, 0, 0, 0},
  };
  // In each row exactly one of the three comparisons holds, except for NaN, where none does. 0.1 +
  // 0.2 differs from 0.3 in its last bits and still counts as equal, so it is neither greater nor
  // less.
  for (auto c : cases) {
    EXPECT_EQ(dbl_equal(c.a, c.b), c.eq) << c.a << " " << c.b;
    EXPECT_EQ(dbl_grtr(c.a, c.b), c.gt) << c.a << " " << c.b;
    EXPECT_EQ(dbl_less(c.a, c.b), c.lt) << c.a << " " << c.b;
  }
  // Astrncmp ignores case and looks at no more than the given count: the differing fourth
  // characters play no part.
  EXPECT_EQ(Astrncmp("abcX", "ABCy", 3), 0);
  EXPECT_LT(Astrncmp("abc", "abd", 3), 0);
  EXPECT_EQ(Astrncmp("ab", "ab", 10), 0);   // stops at the end of both
  EXPECT_NE(Astrncmp("ab", "abc", 10), 0);
  EXPECT_EQ(Astrncmp("x", "y", 0), 0);
}

TEST_F(Stack, MessagePiecesJoinSkippingAbsentOnes) {
  // A null piece is skipped and does not end the list, so the full stop after three nulls is still
  // joined.
  char* t = getMessageStr(ctx, "This cell contains status ", getErrorStr(ctx, 108), nullptr,
                          " because", nullptr, nullptr, nullptr, ".");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "This cell contains status ERR#DIV/0 because.");
  // The joined text is allocated on the context's heap and is the caller's to free.
  TaskFree(ctx->om.heap, t);
}

}  // namespace
