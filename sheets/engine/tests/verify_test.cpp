// The structure report: a sound document passes, broken structures are found.
#include <gtest/gtest.h>

#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "cellput.h"
#include "names.h"
#include "objtable.h"
#include "refparse.h"
#include "sheetdoc.h"
#include "shared.h"
#include "sshost.h"
#include "verify.h"

namespace {

// A compiled formula reading the cell one column to the left: a relative cell
// reference, the part marker, the leading "+" and the end token.
uint32_t leftNeighbourFormula(SSX* ctx) {
  const int size = 16 + 20 + 4 + 4 + 4;
  uint32_t id = objAlloc(ctx, size, SS_TYPE_FORM);
  auto* f = static_cast<FormObj*>(ObjPtr(ctx, id));
  f->size = size;
  auto* t = reinterpret_cast<int16_t*>(reinterpret_cast<char*>(f) + 16);
  const int16_t tokens[] = {10, 1, -1, 0, 0, 0, 0, 0, 0, 0, /* marker */ 1, 1, /* + */ 2, 0, /* end */ 0, 0};
  std::memcpy(t, tokens, sizeof tokens);
  return shareform(ctx, id);
}

std::string runVerify(SSX* ctx, int* result) {
  char dir[] = "/tmp/ssverifyXXXXXX";
  EXPECT_NE(mkdtemp(dir), nullptr);
  char old[4096];
  EXPECT_NE(getcwd(old, sizeof old), nullptr);
  EXPECT_EQ(chdir(dir), 0);
  *result = Verify(ctx, 1);
  std::ifstream in("zzss.verify");
  std::stringstream text;
  text << in.rdbuf();
  unlink("zzss.verify");
  EXPECT_EQ(chdir(old), 0);
  rmdir(dir);
  return text.str();
}

bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct FormulaDoc : SheetDoc {
  uint32_t a1, b1;
  FormulaDoc() {
    Coord a{0, 0, 0}, b{0, 1, 0};
    a1 = PutCell(ctx, 2, &a, SS_KIND_NUMBER, 4, 0, 0, 0);
    b1 = PutCell(ctx, 2, &b, SS_KIND_FORM_NUM, 4, leftNeighbourFormula(ctx), 0, 0);
  }
};

TEST(Verify, ADocumentWithMatchingBackPointersPasses) {
  FormulaDoc d;
  CellPtr(d.ctx, d.a1)->backPtrs = d.b1;
  int result = 0;
  std::string report = runVerify(d.ctx, &result);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(endsWith(report, "Successful SS verification\n")) << report;
  EXPECT_NE(report.find("SS structure entries of interest are:\n  calcMode = 1\n"), std::string::npos);
  EXPECT_NE(report.find("cell A:A1 id"), std::string::npos);
  EXPECT_NE(report.find("Checking views, number views = 1\n"), std::string::npos);
}

// A back pointer to a name is shown as the name and its range; the view's record
// is dumped after its sizes.
TEST(Verify, NameBackPointersShowTheirRange) {
  FormulaDoc d;
  Rng r{0, 1, 0, 0, 0, 0};
  RRng def;
  RngToRRng(d.ctx, &r, &def);
  uint32_t name = NameGen(d.ctx, "PAIR", 1);
  RedefName(d.ctx, name, &def);
  CellObj* a1 = CellPtr(d.ctx, d.a1);
  a1->setFlag(CELL_F_INLINE_BKP);
  a1->backPtrs = name;
  int result = 1;
  std::string report = runVerify(d.ctx, &result);
  EXPECT_NE(report.find("   backpointers " + std::to_string(name) + ", 0, 0, 0, 0\n          cells range:PAIR:"),
            std::string::npos)
      << report;
  EXPECT_EQ(report.find("!!!!backpointer " + std::to_string(name) + " is named range"), std::string::npos);
  const size_t view = report.find("  default col width = ");
  ASSERT_NE(view, std::string::npos);
  const size_t next = report.find('\n', view) + 1;
  EXPECT_EQ(report[next], ' ') << report.substr(view, 200);
}

TEST(Verify, MissingBackPointerFails) {
  FormulaDoc d;
  rem_bkptr(d.ctx, d.a1, d.b1);
  int result = 1;
  std::string report = runVerify(d.ctx, &result);
  EXPECT_EQ(result, 0);
  EXPECT_NE(report.find("!!!!missing back pointer\n"), std::string::npos) << report;
  EXPECT_TRUE(endsWith(report, "Failed SS verification\n"));
}

TEST(Verify, BrokenCellsAndBackPointersAreFound) {
  struct Case {
    const char* name;
    void (*breakIt)(FormulaDoc&);
    const char* line;
  };
  const Case cases[] = {
      {"bad state", [](FormulaDoc& d) { CellPtr(d.ctx, d.a1)->kind = 250; },
       "!!!!bad news - invalid cell state = 250\n"},
      {"formula missing", [](FormulaDoc& d) { CellPtr(d.ctx, d.b1)->content = 0; },
       "!!!!bad news - formula missing\n"},
      {"dangling back pointer",
       [](FormulaDoc& d) {
         CellPtr(d.ctx, d.a1)->backPtrs = d.b1;
         CellPtr(d.ctx, d.b1)->backPtrs = d.a1;
       },
       "!!!!backpointer cell"},
  };
  for (const Case& c : cases) {
    FormulaDoc d;
    c.breakIt(d);
    int result = 1;
    std::string report = runVerify(d.ctx, &result);
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_NE(report.find(c.line), std::string::npos) << c.name << "\n" << report;
  }
}

// 1 when a trap raised now lands on the evaluation's jump buffer with the trap flag set.
int trapJumpsBack(SSX* ctx) {
  ctx->fpTrap = 0;
  if (setjmp(ctx->evalJmp) == 0) {
    std::raise(SIGFPE);
    return 0;
  }
  return ctx->fpTrap == 1 ? 1 : 0;
}

// Each floating-point trap of an evaluation jumps back to it, the second as the first.
TEST(FloatingTraps, EveryTrapReachesTheEvaluation) {
  SheetDoc d;
  void* before = KvGetTaskSSXData(THIMpid());
  KvSetTaskSSXData(THIMpid(), d.ctx);
  const int mode = FPExceptionType;
  FPExceptionType = 0;
  set_sigs();
  int caught = 0;
  for (int i = 0; i < 3; ++i) caught += trapJumpsBack(d.ctx);
  // Nothing may stay pending once the default action is back.
  std::signal(SIGFPE, SIG_IGN);
  sigset_t fpe;
  sigemptyset(&fpe);
  sigaddset(&fpe, SIGFPE);
  sigprocmask(SIG_UNBLOCK, &fpe, nullptr);
  std::signal(SIGFPE, SIG_DFL);
  FPExceptionType = mode;
  KvSetTaskSSXData(THIMpid(), before);
  EXPECT_EQ(caught, 3);
}

}  // namespace
