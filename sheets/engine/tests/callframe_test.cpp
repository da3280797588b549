// The built-in call frame, driven by probe handlers put in place of a built-in for the
// length of a test: what the argument cursor hands out in each mode, the statuses the
// frame turns into results, the recovery from a trap, and the life of argument texts.
#include <gtest/gtest.h>

#include <csetjmp>
#include <string>
#include <vector>

#include "callframe.h"
#include "evalsheet.h"
#include "evaluate.h"
#include "kvvalue.h"
#include "ofruntime.h"
#include "shared.h"

namespace {

constexpr int kProbe = BLT_SUM;   // the built-in the probes stand in for

// Replaces a built-in's handler while alive.
struct Bind {
  int number;
  BltHandler before;
  Bind(int n, BltHandler h) : number(n), before(Zbuiltins[n].handler) { Zbuiltins[n].handler = h; }
  ~Bind() { Zbuiltins[number].handler = before; }
};

// What a probe saw: one entry per getArg, "status:value".
std::vector<std::string> gSeen;
int gBlankMode = 0, gFlatten = 1, gExpand = 0, gColOrder = 0;

std::string seen(SSX* ctx, int s, double v) {
  if (s == ARG_TEXT) {
    const char* t = StrText(ctx, uint32_t(v));
    return "14:" + std::string(t ? t : "?");
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d:%g", s, s == ARG_NUMBER ? v : 0.0);
  return buf;
}

double probe(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  ctx->arg.blankMode = int16_t(gBlankMode);
  ctx->arg.flatten = gFlatten;
  ctx->arg.expandArrays = gExpand;
  ctx->arg.colOrder = int16_t(gColOrder);
  double v;
  int s;
  while ((s = getArg(ctx, &v)) != ARG_END) gSeen.push_back(seen(ctx, s, v));
  *status = ARG_OK;
  return 42;
}

// Reads one argument and returns it.
double oneArg(SSX* ctx, int16_t* status, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  double v;
  int s = getArg(ctx, &v);
  if (s != ARG_NUMBER) *status = int16_t(s);
  return v;
}

struct Frame : EvalSheet {
  Frame() {
    gSeen.clear();
    gBlankMode = 0;
    gFlatten = 1;
    gExpand = 0;
    gColOrder = 0;
  }
};

TEST(CallFrame, NoArgumentsEndsAtOnce) {
  Frame s;
  Bind b(kProbe, probe);
  s.put("B1", "=SUM()");
  s.recalc();
  EXPECT_TRUE(gSeen.empty());
  EXPECT_EQ(s.num("B1"), 42);
}

TEST(CallFrame, BlankModesOverARange) {
  Frame s;
  Bind b(kProbe, probe);
  s.put("A1", "5");
  s.put("A2", "abc");
  // A3 stays empty.
  s.put("B1", "=SUM(A1..A3)");
  gBlankMode = 1;
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:5"}));
  gSeen.clear();
  gBlankMode = 0;
  ssMakeCellObs(s.ctx, s.id("B1"), 1);
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:5", "14:abc", "36:0"}));
  gSeen.clear();
  gBlankMode = 2;
  ssMakeCellObs(s.ctx, s.id("B1"), 1);
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:5", "14:abc", "7:0"}));
}

TEST(CallFrame, FlattenOffReportsTheRangesBounds) {
  Frame s;
  Bind b(kProbe, probe);
  s.put("A1", "1");
  s.put("B1", "2");
  s.put("A2", "3");
  s.put("B2", "4");
  s.put("C1", "=SUM(7,A1..B2,8)");
  gFlatten = 0;
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:7", "37:0", "36:1", "36:2", "36:3", "36:4", "38:0", "36:8"}));
  gSeen.clear();
  gColOrder = 1;   // down each column first
  ssMakeCellObs(s.ctx, s.id("C1"), 1);
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:7", "37:0", "36:1", "36:3", "36:2", "36:4", "38:0", "36:8"}));
}

TEST(CallFrame, ArraysWalkedInEitherOrderYieldEachElementOnce) {
  Frame s;
  Bind b(kProbe, probe);
  s.put("C1", "=SUM({1,2,3;4,5,6})");
  gExpand = 1;
  gFlatten = 0;
  gColOrder = 1;
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"37:0", "36:1", "36:4", "36:2", "36:5", "36:3", "36:6", "38:0"}));
  gSeen.clear();
  gColOrder = 0;
  gExpand = 0;   // the first element only
  ssMakeCellObs(s.ctx, s.id("C1"), 1);
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:1"}));
  // The three-level result of array arithmetic hands out its first element too, not
  // the array's handle.
  gSeen.clear();
  s.put("C1", "=SUM({1,2;3,4}*2)");
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:2"}));
  // Its first element an error: the error operand's status, not a number.
  gSeen.clear();
  s.put("C1", "=SUM({2,4}/{0,2})");
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"2:0"}));
}

TEST(CallFrame, StatusesBecomeErrorStates) {
  Frame s;
  Bind b(kProbe, oneArg);
  s.put("A1", "=1/0");
  s.put("A2", "=NA()");
  s.put("B1", "=SUM(1,2)");     // too many arguments, though the handler succeeded
  s.put("B2", "=SUM()");        // not enough
  s.put("B3", "=SUM(A1)");      // an error operand is passed on
  s.put("B4", "=SUM(A2)");
  s.put("B5", "=SUM(\"x\")");   // text where a number is needed
  s.put("B6", "=SUM(9)");
  s.recalc();
  EXPECT_EQ(s.kind("B1"), 113);
  EXPECT_EQ(s.kind("B2"), 113);
  EXPECT_EQ(s.kind("B3"), 106);
  EXPECT_EQ(s.kind("B4"), 105);
  EXPECT_EQ(s.kind("B5"), 104);
  EXPECT_EQ(s.kind("B6"), 100);
  EXPECT_EQ(s.num("B6"), 9);
  int kind = 0;
  EXPECT_EQ(ssArgStatusValue(ARG_DIVZERO, 1, &kind), sSPLDIVZERO);
  EXPECT_EQ(kind, 7);
  EXPECT_EQ(ssArgStatusValue(ARG_EXPLAINED, 5, &kind), 5);
  EXPECT_EQ(kind, 13);
  EXPECT_EQ(ssArgStatusValue(25, 5, &kind), sSPLDBERR1);
  EXPECT_EQ(kind, 25);
}

// The N/A and error values an array formula leaves in its output cells are read as
// error operands, in every blank mode: SUM (blank mode 1) does not skip them.
TEST(CallFrame, ErrorValuesOfArrayOutputCellsAreErrorOperands) {
  Frame s;
  s.ctx->arrayEntry = 1;
  s.ctx->arraySel = Rng{0, 0, 0, 0, 2, 0};   // A1..C1: 1, 2, N/A
  s.put("A1", "={1,2,3}+{0,0}");
  s.ctx->arraySel = Rng{1, 1, 0, 0, 2, 0};   // A2..C2: 1, error, 3
  s.put("A2", "={1,2,3}/{1,0,1}");
  s.ctx->arrayEntry = 0;
  s.put("D1", "=SUM(A1..C1)");
  s.put("D2", "=SUM(A2..C2)");
  s.put("D3", "=SUM(A1,B1)");
  s.recalc();
  ASSERT_EQ(s.kind("C1"), 205);
  ASSERT_EQ(s.kind("B2"), 206);
  EXPECT_EQ(s.kind("D1"), 105);
  EXPECT_EQ(s.kind("D2"), 104);
  EXPECT_EQ(s.kind("D3"), 100);
  EXPECT_EQ(s.num("D3"), 3);
  Bind b(kProbe, probe);
  s.put("D1", "=SUM(A1..C2)");
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:1", "36:2", "3:0", "36:1", "4:0", "36:3"}));
}

// A text result of a built-in whose status the frame turns into an error: the
// reference the built-in took on it is released.
uint32_t gResultText = 0;
double textResult(SSX* ctx, int16_t*, int32_t* strResult, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  gResultText = strcopy(ctx, mkshared(ctx, "left over"));
  *strResult = 1;
  return double(gResultText);
}

TEST(CallFrame, ATextResultDroppedByItsStatusIsReleased) {
  Frame s;
  Bind b(kProbe, textResult);
  s.put("B1", "=SUM()");
  s.recalc();
  EXPECT_EQ(s.text("B1"), "left over");
  s.put("B2", "=SUM(1)");   // the argument is left unread: too many arguments
  s.recalc();
  EXPECT_EQ(s.kind("B2"), 113);
  s.put("B1", "0");
  EXPECT_EQ(StrText(s.ctx, gResultText), nullptr);
}

// A probe that traps: the long jump the floating-point handler takes.
double trap(SSX* ctx, int16_t*, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  std::longjmp(ctx->evalJmp, 1);
}

TEST(CallFrame, ATrapInsideABuiltinLeavesTheEnclosingCursorAlone) {
  Frame s;
  Bind outer(kProbe, probe);
  Bind inner(BLT_PI, trap);
  s.put("A1", "=PI");
  s.put("B1", "=SUM(1,A1..A2,2)");
  // B1's SUM reads A1 while A1 is still to be computed: A1's PI traps inside.
  ssMakeCellObs(s.ctx, s.id("A1"), 1);
  s.ctx->doc->calcFlags[2] |= CALC3_OPTIMAL;   // ranges are computed as they are read
  s.recalc();
  EXPECT_EQ(s.kind("A1"), 104);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:1", "2:0", "36:0", "36:2"}));
  s.ctx->calcErr = {};
  s.ctx->calcErr.helpCell = s.id("A1");
  ssMakeCellObs(s.ctx, s.id("A1"), 1);
  s.recalc();
  EXPECT_EQ(s.ctx->calcErr.kind, 1);
}

TEST(CallFrame, AnObsoleteArgumentIsComputedFirstAndCirclesAreReported) {
  Frame s;
  Bind b(kProbe, probe);
  s.ctx->doc->calcFlags[2] |= CALC3_OPTIMAL;
  s.put("A1", "=2+3");
  s.put("B1", "=SUM(A1..A2)");
  s.recalc();
  EXPECT_EQ(gSeen, (std::vector<std::string>{"36:5", "36:0"}));
  gSeen.clear();
  s.put("A2", "=B1");   // B1 reads A2, which reads B1
  s.recalc();
  ASSERT_FALSE(gSeen.empty());
  EXPECT_EQ(gSeen.back(), "6:0");
}

// Holds on to the id of the first text argument to look at it after the call.
uint32_t gTextId = 0;
double keepText(SSX* ctx, int16_t*, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  ctx->arg.expandArrays = 1;
  double v;
  int s;
  while ((s = getArg(ctx, &v)) != ARG_END)
    if (s == ARG_TEXT && !gTextId) {
      gTextId = uint32_t(v);
      EXPECT_STREQ(StrText(ctx, gTextId), "zebra");
    }
  return 0;
}

TEST(CallFrame, TextElementsOfArraysLiveForTheCallOnly) {
  Frame s;
  Bind b(kProbe, keepText);
  gTextId = 0;
  s.put("B1", "=SUM({1,\"zebra\"})");
  s.recalc();
  ASSERT_NE(gTextId, 0u);
  // Nothing else holds the text: its last reference went with the call.
  EXPECT_EQ(StrText(s.ctx, gTextId), nullptr);
}

}  // namespace

namespace {

// At a range's start: its sizes and one element by offsets, then skips the rest.
std::vector<int> gDims;
double peek(SSX* ctx, int16_t*, int32_t*, uintptr_t*, uintptr_t*, Rng**, int32_t*) {
  ctx->arg.flatten = 0;
  ctx->arg.expandArrays = 1;
  double v;
  int s;
  while ((s = getArg(ctx, &v)) != ARG_END) {
    if (s != ARG_RANGE_BEGIN) continue;
    int p, r, c;
    getArgDimensions(ctx, &p, &r, &c);
    gDims.insert(gDims.end(), {p, r, c});
    for (int row : {1, 0}) {
      const int st = getArgItemFromArray(ctx, 0, row, 1, &v);
      gSeen.push_back(seen(ctx, st, v));
    }
    ctx->arg.rngActive = ctx->arg.arrActive = 0;
  }
  return 0;
}

TEST(CallFrame, RangesAndArraysByOffsets) {
  Frame s;
  Bind b(kProbe, peek);
  gDims.clear();
  s.put("A1", "1");
  s.put("B1", "two");
  s.put("B2", "=1/0");
  s.put("C1", "=SUM(A1..B3,{1,2;3,4})");
  s.recalc();
  // A two-level array has no planes.
  EXPECT_EQ(gDims, (std::vector<int>{1, 3, 2, 0, 2, 2}));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"4:0", "14:two", "36:4", "36:2"}));
}

TEST(CallFrame, DecomposingAnArrayIntoACube) {
  Frame s;
  KelData two = KvAddArrayToArray(KvAddArrayToArray(KvMakeArray(0), 0, KvAddFloatToArray(KvAddFloatToArray(KvMakeArray(0), 0, 1), 1, 2)),
                                  1, KvAddFloatToArray(KvMakeArray(0), 0, 3));
  int p, r, c;
  KelData* flat = ssDecomposeKelData(s.ctx, two, &p, &r, &c);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(p * 100 + r * 10 + c, 122);
  EXPECT_EQ(KvFloatFromDataPtr(flat[0]), 1);
  EXPECT_EQ(KvFloatFromDataPtr(flat[1]), 2);
  EXPECT_EQ(KvFloatFromDataPtr(flat[2]), 3);
  EXPECT_EQ(flat[3], KV_NULL);   // the short second row
  // Outside a call the cube and the flat array are the context's until freed here.
  for (int i = 0; i < s.ctx->calcMem.count; ++i) TaskFree(s.ctx->task, s.ctx->calcMem.blocks[i]);
  TaskFree(s.ctx->task, s.ctx->calcMem.blocks);
  KvTaskFreeData(s.ctx->task, s.ctx->calcMem.scratchKel);
  s.ctx->calcMem = {};
  KvFreeData(two);
}

}  // namespace
