// The macro entry in one process: a spreadsheet task with its own context and a
// second one, called through the host's registry from another task, from the task
// itself and from the menu bar; the command table's ranges, the calculation wait,
// errors raised after the window and the registration are back, and the built-ins'
// conventions.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>

#include "calltasks.h"
#include "cellput.h"
#include "entrysvc.h"
#include "kelcall.h"
#include "kelcells.h"
#include "kelnatives.h"
#include "funcs.h"
#include "kvalarm.h"
#include "kvbuiltins.h"
#include "kvdump.h"
#include "kvtaskcall.h"
#include "names.h"
#include "sheetstore.h"
#include "sshost.h"
#include "ssmacro.h"
#include "ssxinit.h"
#include "uisvc.h"

namespace {

struct Outcome {
  bool ok = false;
  KelData result = KV_NULL;
  KelCallError error;
  ~Outcome() { KvFreeData(result); }
};

class Entry : public ::testing::Test {
protected:
  SSCallTasks tasks;
  int sheet = tasks.sheet, caller = tasks.caller;
  SSX* ctx = tasks.ctx;
  SSX* second = nullptr;

  void SetUp() override { SSGetSSXFromUid(SSCreateSSX(sheet, 0), &second); }
  void TearDown() override {
    KvSSSetFuncCallCounter(sheet, 0);
    KvSetSleepHook(nullptr);
    tasks.sheet = sheet;
    tasks.end();
  }
  int32_t uid() const { return TaskInfo(sheet)->uid; }

  // Calls the entry from a task (0: the menu bar) with the element count given by the
  // list: [ssx, task uid, code, arguments...].
  void call(Outcome& out, int from, KelData ssx, int code, std::initializer_list<KelData> args = {}, int n = -1) {
    KelData a = KvMakeArray(0);
    a = KvWriteArray(a, 0, ssx);
    a = KvAddIntToArray(a, 1, uid());
    a = KvAddIntToArray(a, 2, code);
    int i = 3;
    for (KelData v : args) a = KvWriteArray(a, i++, v);
    if (n >= 0) {
      ASSERT_EQ(KvArraySize(a), n);
    }
    VfyContext(from);
    out.ok = KelCallBuiltin(*KelFindBuiltin("KelbSSCall"), a, &out.result, &out.error);
    VfyContext(0);
    KvFreeData(a);
  }
  KelData text(const char* t) { return KvMakeStrData(-1, t); }
  KelData arr(std::initializer_list<KelData> items) {
    KelData a = KvMakeArray(0);
    int i = 0;
    for (KelData v : items) a = KvWriteArray(a, i++, v);
    return a;
  }
};

TEST_F(Entry, CodeRangesAndThreeElementCalls) {
  struct Case {
    int code;
    bool ok;
  } cases[] = {{999, true}, {1002, true}, {1322, false}, {2999, false}, {3002, true}, {3012, true}, {3023, false}};
  for (const Case& c : cases) {
    Outcome o;
    call(o, caller, KV_NULL, c.code);
    EXPECT_EQ(o.ok, c.ok) << c.code;
    EXPECT_EQ(o.result, KV_NULL) << c.code;
    if (!c.ok) {
      EXPECT_EQ(o.error.code, 4135) << c.code;
      EXPECT_EQ(o.error.text, "Invalid command code") << c.code;
    }
  }
  // Only three elements: every command argument reads as null.
  Outcome o;
  call(o, caller, KV_NULL, 1289, {}, 3);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.result, KV_NULL);
  Outcome undo;
  call(undo, caller, KV_NULL, 1181, {}, 3);
  ASSERT_TRUE(undo.ok);
  EXPECT_TRUE(KvIsInt(undo.result));
  EXPECT_EQ(ssKelCommand(1000)->fn != nullptr, true);
  EXPECT_EQ(ssKelCommand(999), nullptr);
  EXPECT_EQ(ssKelCommand(1322), nullptr);
  EXPECT_EQ(std::string(ssKelCommand(1321)->name), "SSKelAutoFillUtils");
}

TEST_F(Entry, AnotherContextRunsTheCommandAndTheTaskKeepsItsOwn) {
  const int before = ctx->doc->nComments;
  Outcome set;
  call(set, caller, KvMakeIntData(second->uid), 1288, {text("Reviewer"), text("me")});
  ASSERT_TRUE(set.ok) << set.error.text;
  EXPECT_EQ(second->doc->nComments, before + 1);
  EXPECT_EQ(ctx->doc->nComments, before);
  EXPECT_EQ(KvGetTaskSSXUid(sheet), ctx->uid);
  // Also after an error raised in the other context.
  Outcome refused;
  call(refused, caller, KvMakeIntData(second->uid), 1170);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.error.code, 4135);
  EXPECT_EQ(refused.error.text, "Macro not supported");
  EXPECT_EQ(KvGetTaskSSXUid(sheet), ctx->uid);
  EXPECT_EQ(TaskInfo(sheet)->workingFor, 0);
  EXPECT_EQ(THIMpid(), 0);
  EXPECT_EQ(second->inMacro, 0);
  // An unknown context: 4124, and the task is not left on it.
  Outcome unknown;
  call(unknown, caller, KvMakeIntData(99999), 1181);
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.error.code, 4124);
  EXPECT_EQ(KvGetTaskSSXUid(sheet), ctx->uid);
}

TEST_F(Entry, TargetThatIsNoSpreadsheetTaskFails) {
  KelData a = arr({KV_NULL, KvMakeIntData(TaskInfo(caller)->uid), KvMakeIntData(1181)});
  KelData r;
  KelCallError e;
  VfyContext(caller);
  EXPECT_FALSE(KelCallBuiltin(*KelFindBuiltin("KelbSSCall"), a, &r, &e));
  VfyContext(0);
  EXPECT_EQ(e.code, 4124);
  KvFreeData(a);
}

// While the task calculates: the owner runs safe codes at once and cannot wait for
// itself; another task waits until the calculation ends or the task goes; the menu
// bar runs its three codes and gets null for the rest.
TEST_F(Entry, CalculationRunning) {
  KvSSSetFuncCallCounter(sheet, 1);
  Outcome safe;
  call(safe, sheet, KV_NULL, 1000, {text("A1")});
  EXPECT_TRUE(safe.ok) << safe.error.text;
  Outcome unsafe;
  KelSetCurMacroName("SS_SAVE@");
  call(unsafe, sheet, KV_NULL, 1010);
  KelSetCurMacroName("");
  EXPECT_FALSE(unsafe.ok);
  EXPECT_EQ(unsafe.error.code, 4135);
  EXPECT_EQ(unsafe.error.text, "this macro not allowed to be called during calculation");
  EXPECT_EQ(unsafe.error.path, "SS_SAVE@");

  Outcome menuSafe, menuUnsafe;
  call(menuSafe, 0, KV_NULL, 1181);
  EXPECT_TRUE(menuSafe.ok);
  EXPECT_TRUE(KvIsInt(menuSafe.result));
  call(menuUnsafe, 0, KV_NULL, 1000, {text("A1")});
  EXPECT_TRUE(menuUnsafe.ok);
  EXPECT_EQ(menuUnsafe.result, KV_NULL);

  // Another task waits: each yield the calculation goes on, the third ends it.
  static int yields;
  static int target;
  yields = 0;
  target = sheet;
  KvSetSleepHook([] {
    if (++yields == 3) KvSSSetFuncCallCounter(target, 0);
  });
  Outcome waited;
  call(waited, caller, KV_NULL, 1000, {text("A1")});
  EXPECT_TRUE(waited.ok);
  EXPECT_TRUE(KvIsArray(waited.result));
  EXPECT_EQ(yields, 3);

  // A task that works for the calling one cannot be waited for.
  KvSSSetFuncCallCounter(sheet, 1);
  KvSetSleepHook(nullptr);
  KvSetTaskWorkingFor(caller, sheet);
  Outcome deadlock;
  call(deadlock, caller, KV_NULL, 1010);
  EXPECT_EQ(deadlock.error.code, 4135);
  KvSetTaskWorkingFor(caller, 0);
}

TEST_F(Entry, TaskThatEndsWhileACallWaitsGivesNull) {
  KvSSSetFuncCallCounter(sheet, 1);
  static int target;
  target = sheet;
  KvSetSleepHook([] {
    KvSSSetFuncCallCounter(target, 0);
    KvFreeSSXbyPID(target);
    KvTaskEnd(target);
  });
  KelData a = arr({KV_NULL, KvMakeIntData(uid()), KvMakeIntData(1000), text("A1")});
  KelData r = KV_NULL;
  KelCallError e;
  VfyContext(caller);
  EXPECT_TRUE(KelCallBuiltin(*KelFindBuiltin("KelbSSCall"), a, &r, &e));
  VfyContext(0);
  EXPECT_EQ(r, KV_NULL);
  KvFreeData(a);
  KvSetSleepHook(nullptr);
  // The fixture's tear-down finds the slot free.
  KvTask s;
  s.appKind = KV_APP_SS;
  sheet = KvTaskStart(s, 0);
}

// A built-in that stores its error and returns normally still fails the macro.
TEST_F(Entry, PendingErrorRaisedAfterANormalReturn) {
  Outcome o;
  call(o, caller, KV_NULL, 1318, {KvMakeIntData(1), arr({text("/nonexistent/page.html"), text("<!--x-->")})});
  EXPECT_FALSE(o.ok);
  EXPECT_NE(o.error.code, 0);
  EXPECT_EQ(ctx->inMacro, 0);
  EXPECT_EQ(ctx->kelError, 0);
  EXPECT_EQ(THIMpid(), 0);
  EXPECT_EQ(TaskInfo(sheet)->workingFor, 0);
}

TEST_F(Entry, ConventionsOfTheBuiltins) {
  // Two reports inside one built-in: the second code, the first subject kept.
  ctx->inMacro = 1;
  SSBellMsg(ctx, 20580, "B7", nullptr);
  SSBellMsg(ctx, 20576, nullptr, "second");
  EXPECT_EQ(ctx->kelError, 20576);
  EXPECT_STREQ(ctx->kelErrorSubject, "B7");
  EXPECT_STREQ(ctx->kelErrorMsg, "second");
  ctx->inMacro = 0;
  ssInitKelErrorVars(ctx);
  // A window closed meanwhile: window 0 becomes current.
  ctx->kelSavedWin = 3;
  ssResetCurWin(ctx);
  EXPECT_EQ(ctx->curWinIndex, 0);
  // Refusals whatever their arguments; truth is -1.
  for (int code : {1103, 1143, 1144, 1169, 1170, 1171}) {
    Outcome o;
    call(o, caller, KV_NULL, code, {text("A1:B2")});
    EXPECT_EQ(o.error.code, 4135) << code;
    EXPECT_EQ(o.error.text, "Macro not supported") << code;
  }
  for (int code : {1039, 1151, 1263}) {
    Outcome o;
    call(o, caller, KV_NULL, code, {text("A1")});
    EXPECT_TRUE(o.ok) << code;
  }
  ctx->readOnly = 1;
  Outcome ro;
  call(ro, caller, KV_NULL, 1308);
  EXPECT_EQ(KvIntFromDataPtr(ro.result), -1);
  ctx->readOnly = 0;
}

// The document check writes its report in the working directory, never through a
// link planted under the report's name.
TEST_F(Entry, VerifyWritesItsReportWithoutFollowingALink) {
  char dir[] = "/tmp/ssverifyXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(dir), 0);
  Outcome written;
  call(written, caller, KV_NULL, 1056);
  ASSERT_TRUE(written.ok);
  EXPECT_EQ(KvIntFromArray(written.result, 0), 1);
  struct stat st{};
  EXPECT_EQ(stat("zzss.verify", &st), 0);
  unlink("zzss.verify");
  { std::ofstream("victim") << "keep"; }
  ASSERT_EQ(symlink("victim", "zzss.verify"), 0);
  Outcome refused;
  call(refused, caller, KV_NULL, 1056);
  EXPECT_EQ(KvIntFromArray(refused.result, 0), 0);
  std::ifstream victim("victim");
  std::string kept;
  victim >> kept;
  EXPECT_EQ(kept, "keep");
  ASSERT_EQ(chdir(here), 0);
  std::system((std::string("rm -rf ") + dir).c_str());
}

// Names listed sorted by kind, one name's definition, an unknown name, a kind out of
// range; whether range texts are relative; the array-formula check.
TEST_F(Entry, NamesRangeTextsAndChecks) {
  for (const char* name : {"Zeta", "Alpha"}) {
    Rng r{1, 3, 1, 0, 2, 0};
    RRng def{};
    RngToRRng(ctx, &r, &def);
    RedefName(ctx, NameGen(ctx, name, 1), &def);
  }
  Outcome all, local, linked, none;
  call(all, caller, KV_NULL, 1011, {arr({KvMakeIntData(0)})});
  ASSERT_EQ(KvArraySize(all.result), 2);
  EXPECT_STREQ(KvStrPtrFromArray(all.result, 0), "Alpha");
  EXPECT_STREQ(KvStrPtrFromArray(all.result, 1), "Zeta");
  call(local, caller, KV_NULL, 1011, {arr({KvMakeIntData(1)})});
  EXPECT_EQ(KvArraySize(local.result), 2);
  call(linked, caller, KV_NULL, 1011, {arr({KvMakeIntData(2)})});
  EXPECT_EQ(linked.result, KV_NULL);
  call(none, caller, KV_NULL, 1011, {arr({KvMakeIntData(3)})});
  EXPECT_EQ(none.result, KV_NULL);
  Outcome info, unknown;
  call(info, caller, KV_NULL, 1012, {arr({text("Alpha")})});
  ASSERT_TRUE(info.ok) << info.error.text;
  ASSERT_EQ(KvArraySize(info.result), 2);
  EXPECT_STREQ(KvStrPtrFromArray(info.result, 0), "Alpha");
  EXPECT_NE(std::string(KvStrPtrFromArray(info.result, 1)).find("B2"), std::string::npos)
      << KvStrPtrFromArray(info.result, 1);
  call(unknown, caller, KV_NULL, 1012, {arr({text("Nowhere")})});
  EXPECT_EQ(unknown.error.code, 20508);
  EXPECT_EQ(unknown.error.path, "Nowhere");

  const struct {
    const char* text;
    int result;  // -2 for null
  } ranges[] = {{"$A$1..$B$2", 0}, {"A1..$B$2", 1}, {"$A$1", 0},       {"B7", 1},
                {"A:$A$1", 1},     {"$A:$A$1", 0},  {"no range", -2}};
  for (const auto& r : ranges) {
    Outcome o;
    call(o, caller, KV_NULL, 1278, {text(r.text)});
    if (r.result == -2) {
      EXPECT_EQ(o.result, KV_NULL) << r.text;
    } else {
      EXPECT_EQ(KvIntFromDataPtr(o.result), r.result) << r.text;
    }
  }
  Outcome check;
  call(check, caller, KV_NULL, 1074);
  EXPECT_TRUE(check.ok);
  EXPECT_EQ(KvIntFromArray(check.result, 0), 1);
}

// The status of the window and document, and a text entered as a file cell.
TEST_F(Entry, StatusAndFileCells) {
  Outcome put, file, cell, status;
  call(put, caller, KV_NULL, 1036, {arr({text("C7"), text("12")})});
  ASSERT_TRUE(put.ok) << put.error.text;
  call(file, caller, KV_NULL, 1052, {arr({text("B2"), text("/tmp/notes.txt"), KvMakeIntData(202)})});
  ASSERT_TRUE(file.ok) << file.error.text;
  call(cell, caller, KV_NULL, 1000, {text("B2")});
  EXPECT_EQ(KvIntFromArray(cell.result, 2), 202);
  ctx->curWin->openCell = Coord{4, 3, 0};
  call(status, caller, KV_NULL, 1001);
  ASSERT_EQ(KvArraySize(status.result), 28);
  EXPECT_EQ(KvIntFromArray(status.result, 0), 3);  // OPEN_COL
  EXPECT_EQ(KvIntFromArray(status.result, 1), 4);  // OPEN_ROW
  EXPECT_EQ(KvIntFromArray(status.result, 6), 2);  // BOTTOM_COL
  EXPECT_EQ(KvIntFromArray(status.result, 7), 6);  // BOTTOM_ROW
  EXPECT_TRUE(KvIsString(KvArrayElement(status.result, 17)));  // FACE
}

// Sub-code 32 of the range services: unformatted blanks inside the used area and all
// cells beyond its last non-blank row and column go; the values stay.
TEST_F(Entry, EmptyCellsRemoved) {
  const Coord value{1, 1, 0}, blankInside{0, 0, 0}, blankBeyond{8, 4, 0};
  PutCell(ctx, 0, &value, SS_KIND_NUMBER, 5, 0, 0, 0);
  PutCell(ctx, 0, &blankInside, SS_KIND_BLANK, 0, 0, 0, 0);
  PutCell(ctx, 0, &blankBeyond, SS_KIND_BLANK, 0, 0, 0, 0);
  ASSERT_NE(GetCell(ctx, 0, 0, 0), 0u);
  Coord any, nonBlank;
  ssLocalComputeBounds(ctx, 0, 0, &any, &nonBlank);
  EXPECT_EQ(any.row, 8);
  EXPECT_EQ(any.col, 4);
  EXPECT_EQ(nonBlank.row, 1);
  EXPECT_EQ(nonBlank.col, 1);
  Outcome o;
  call(o, caller, KV_NULL, 1267, {KvMakeIntData(32)});
  ASSERT_TRUE(o.ok) << o.error.text;
  EXPECT_EQ(GetCell(ctx, 0, 0, 0), 0u);
  EXPECT_EQ(GetCell(ctx, 4, 8, 0), 0u);
  EXPECT_NE(GetCell(ctx, 1, 1, 0), 0u);
  char sheetText[16] = "B";
  EXPECT_EQ(ssAddCellToSheetString(ctx, sheetText, sizeof sheetText), 0);
  EXPECT_STREQ(sheetText, "B:A1");
  EXPECT_EQ(ssAddCellToSheetString(ctx, sheetText, sizeof sheetText), 1);
  // A reset asked for later waits for the live-feed check.
  Outcome later, check;
  call(later, caller, KV_NULL, 1229, {text(""), KvMakeIntData(1)});
  EXPECT_EQ(ctx->rtResetPending, 1);
  call(check, caller, KV_NULL, 1310);
  EXPECT_EQ(ctx->rtResetPending, 0);
}

// A date number as text and back; past the last date the text is empty.
TEST_F(Entry, DatesBothWays) {
  Outcome text6, back, late, bad;
  call(text6, caller, KV_NULL, 1046, {arr({KvMakeIntData(37657), KvMakeIntData(6)})});
  ASSERT_TRUE(text6.ok) << text6.error.text;
  const std::string shown = KvStrPtrFromArray(text6.result, 0);
  EXPECT_EQ(shown.size(), 10u) << shown;
  call(back, caller, KV_NULL, 1047, {arr({text(shown.c_str())})});
  EXPECT_EQ(KvFloatFromArray(back.result, 0), 37657);
  call(late, caller, KV_NULL, 1046, {arr({KvMakeIntData(109940), KvMakeIntData(6)})});
  EXPECT_STREQ(KvStrPtrFromArray(late.result, 0), "");
  call(bad, caller, KV_NULL, 1047, {arr({text("31st of Nevember")})});
  EXPECT_EQ(KvIntFromArray(bad.result, 0), -1);
  EXPECT_EQ(KvIntFromArray(bad.result, 1), 0);
}

// The function names by category.
TEST_F(Entry, FunctionNames) {
  ssLoadVocabulary(ctx);
  Outcome categories, all, none;
  call(categories, caller, KV_NULL, 1041, {text("Categories")});
  ASSERT_GT(KvArraySize(categories.result), 0);
  call(all, caller, KV_NULL, 1041, {text("All")});
  ASSERT_GT(KvArraySize(all.result), 0);
  // The functions of each category are among all of them.
  int inCategories = 0;
  for (int c = 0; c < KvArraySize(categories.result); ++c) {
    Outcome some;
    call(some, caller, KV_NULL, 1041, {text(KvStrPtrFromArray(categories.result, c))});
    inCategories += KvArraySize(some.result);
  }
  EXPECT_EQ(inCategories, KvArraySize(all.result));
  call(none, caller, KV_NULL, 1041, {KvMakeIntData(3)});
  EXPECT_EQ(none.result, KV_NULL);
}

// The dialogs' memory: numbers replaced, texts kept, other kinds ignored.
TEST_F(Entry, DialogMemory) {
  std::strcpy(ctx->dialogTexts[0], "find me");
  KelData set = KvMakeArray(16);
  set = KvAddFloatToArray(set, 0, 1.5);
  set = KvAddIntToArray(set, 4, 7);
  set = KvAddStrToArray(set, 8, "replaced?");
  set = KvAddStrToArray(set, 9, "not a number");
  set = KvAddIntToArray(set, 15, 14);
  Outcome s, g;
  call(s, caller, KV_NULL, 1026, {set});
  ASSERT_TRUE(s.ok) << s.error.text;
  call(g, caller, KV_NULL, 1025);
  ASSERT_EQ(KvArraySize(g.result), 16);
  EXPECT_EQ(KvFloatFromArray(g.result, 0), 1.5);
  EXPECT_EQ(KvIntFromArray(g.result, 4), 7);
  EXPECT_STREQ(KvStrPtrFromArray(g.result, 8), "find me");
  EXPECT_EQ(KvIntFromArray(g.result, 9), 0);
  EXPECT_EQ(KvIntFromArray(g.result, 15), 14);
  EXPECT_TRUE(KvIsString(KvArrayElement(g.result, 12)));
}

TEST(SafeCodes, Lists) {
  int safe = 0;
  for (int code = 1000; code <= 1321; ++code) safe += ssMacroIsSafe(code);
  EXPECT_EQ(safe, 49);
  EXPECT_TRUE(ssMacroIsSafe(1000));
  EXPECT_FALSE(ssMacroIsSafe(1010));
  EXPECT_TRUE(ssIsSafeMenubarMacro(1165));
  EXPECT_FALSE(ssIsSafeMenubarMacro(1010));
}

}  // namespace
