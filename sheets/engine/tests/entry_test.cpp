// Typed cell entry at the window's open cell (formulas, numbers, texts with label
// prefixes, refusals, array formulas), the document reader's put, the callbacks and the
// macro recorder around entry, the entry texts of cells, message-catalogue look-ups,
// deleting external-link names, and the window's view-name list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "attrpool.h"
#include "cellput.h"
#include "entrysvc.h"
#include "formula.h"
#include "funcs.h"
#include "kvmsgcat.h"
#include "kvvalue.h"
#include "names.h"
#include "objtable.h"
#include "ofruntime.h"
#include "recalc.h"
#include "refparse.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "sshost.h"
#include "shared.h"
#include "startup.h"
#include "views.h"
#include "viewstrs.h"
#include "zarray.h"

namespace {

// Types text into the cells of a fresh document and checks what the cell store holds afterwards.
// An entry goes to the window's openCell: type sets it and calls LoadCell, which returns the
// cell's id, or 0 when the entry is refused or clears the cell; a refusal leaves its code in
// macroError. Tests read the result back through cell and entry. Switches on the context, such as
// arrayEntry, macroPut, recording and calcMode, change what later entries do and stay set until a
// test changes them. A second fixture looks up numbered messages in a temporary file and needs no
// document.
class Entry : public ::testing::Test {
 protected:
  SheetDoc doc;
  SSX* ctx = doc.ctx;
  void SetUp() override { ssLoadVocabulary(ctx); }
  // Both hooks are globals that outlive the fixture. The recorder test points SSRecorder at a
  // local object, which would leave the next test a dangling pointer.
  void TearDown() override {
    SSCallBackHook = nullptr;
    SSRecorder = nullptr;
  }

  // Takes the column first, although Coord holds the row first. The open cell stays where this put
  // it.
  uint32_t type(int col, int row, const char* text) {
    ctx->curWin->openCell = Coord{row, int16_t(col), 0};
    return LoadCell(ctx, text);
  }
  // Looks the cell up afresh on each call, so it shows the state after the latest entry. Tests
  // that expect no cell compare GetCell with 0 instead.
  const CellObj* cell(int col, int row) { return CellPtr(ctx, GetCell(ctx, col, row, 0)); }
  std::string entry(int col, int row) {
    char out[FORM_TEXT_MAX + 1];
    getEntryString(ctx, GetCell(ctx, col, row, 0), out, sizeof out);
    return out;
  }
};

// A label prefix sets the alignment and is not stored: ' gives 1, the double quote 2, ^ 3 and the
// backslash 4. With a prefix even 12 stays a text. A lone backslash leaves an empty text in the
// default alignment, and "12 apples" is a text as a whole because only its start is a number.
TEST_F(Entry, TypedTextBecomesTheCellItDescribes) {
  struct Case {
    const char* typed;
    int kind;
    const char* text;   // for texts
    double value;       // for numbers
    int align;          // horizontal alignment, 0 when left as it was
  } cases[] = {
      {"12.5", SS_KIND_NUMBER, nullptr, 12.5, 0},
      {"-3e2", SS_KIND_NUMBER, nullptr, -300, 0},
      {"abc", SS_KIND_TEXT, "abc", 0, 0},
      {"^abc", SS_KIND_TEXT, "abc", 0, 3},
      {"\"right", SS_KIND_TEXT, "right", 0, 2},
      {"'12", SS_KIND_TEXT, "12", 0, 1},
      {"\\-", SS_KIND_TEXT, "-", 0, 4},
      {"\\", SS_KIND_TEXT, "", 0, 0},
      {"12 apples", SS_KIND_TEXT, "12 apples", 0, 0},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Read before the entry, because an expected alignment of 0 means that the cell keeps the
    // default.
    const int defaultAlign = SS_GET_DEF_HALIGN(ctx);
    uint32_t id = type(0, row, c.typed);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(ctx->curWin->entryAccepted, 1);
    const CellObj* k = CellPtr(ctx, id);
    EXPECT_EQ(k->kind, c.kind);
    if (c.text) EXPECT_STREQ(StrText(ctx, k->content), c.text);
    else EXPECT_EQ(k->value, c.value);
    EXPECT_EQ(SS_GET_CELL_HALIGN_CP(ctx, k), c.align ? c.align : defaultAlign);
    ++row;
  }
  // An empty entry clears the cell.
  EXPECT_EQ(type(0, 0, ""), 0u);
  // The cell object is still there as a blank, so a 0 from type does not by itself mean a refusal.
  EXPECT_EQ(cell(0, 0)->kind, SS_KIND_BLANK);
}

TEST_F(Entry, AFormulaEntryCompilesAndASyntaxErrorIsRefusedWithItsPosition) {
  // In this mode an entry is not computed at once, which is why the new cell holds SS_NOT_COMPUTED
  // below.
  ctx->doc->calcMode = 1;
  uint32_t id = type(1, 0, "=A2*2+SUM(A3..A4)");
  ASSERT_NE(id, 0u);
  EXPECT_EQ(cell(1, 0)->kind, SS_KIND_FORM_NUM);
  EXPECT_EQ(cell(1, 0)->value, SS_NOT_COMPUTED);
  // The entry text types back into the same formula.
  std::string again = entry(1, 0);
  EXPECT_EQ(again, "=A2*2+SUM(A3..A4)");
  // Typed into B6, the text still reads A2 and A3..A4: references in typed text name cells and do
  // not shift with the open cell.
  ASSERT_NE(type(1, 5, again.c_str()), 0u);
  EXPECT_EQ(entry(1, 5), again);

  ctx->curWin->openCell = Coord{9, 1, 0};
  EXPECT_EQ(LoadCell(ctx, "=1+*2"), 0u);
  EXPECT_EQ(ctx->curWin->entryAccepted, 0);
  EXPECT_NE(ctx->macroError, 0);
  EXPECT_GT(ctx->formErrPos, 0);
  // The edit cursor is put on the error, so the user can correct the text where compiling stopped.
  EXPECT_EQ(ctx->curWin->editCursor, ctx->formErrPos);
  // The refused entry leaves nothing behind in B10, not even a blank cell.
  EXPECT_EQ(GetCell(ctx, 1, 9, 0), 0u);
  // Called directly, the formula put refuses the same way.
  ctx->curWin->entryAccepted = 1;
  // The accepted flag and the cursor get values a refusal would not leave, so the checks below
  // prove that PutForm sets them itself and that they are not left over from LoadCell.
  ctx->curWin->editCursor = 0;
  EXPECT_EQ(PutForm(ctx, "=1+*2", 0), 0u);
  EXPECT_EQ(ctx->curWin->entryAccepted, 0);
  EXPECT_EQ(ctx->curWin->editCursor, ctx->formErrPos);
  // The open cell is where it was.
  EXPECT_EQ(ctx->curWin->openCell.row, 9);
}

TEST_F(Entry, LockedSheetsProtectedCellsAndArrayOutputRefuseEntry) {
  ASSERT_NE(type(0, 0, "1"), 0u);
  ctx->doc->plates[0].flags |= PLATE_LOCKED;
  EXPECT_EQ(type(0, 0, "2"), 0u);
  // A locked sheet and a protected cell refuse with different codes: 1 here, 20543 below.
  EXPECT_EQ(ctx->macroError, 1);
  ctx->doc->plates[0].flags &= ~PLATE_LOCKED;

  ssSetCellProt(ctx, CellPtr(ctx, GetCell(ctx, 0, 0, 0)), 1);
  // Cleared so that the code checked next can only come from the protected cell and not from the
  // locked sheet.
  ctx->macroError = 0;
  EXPECT_EQ(type(0, 0, "2"), 0u);
  EXPECT_EQ(ctx->macroError, 20543);
  EXPECT_EQ(cell(0, 0)->value, 1);
  // The override lets the entry through while the cell keeps its protection.
  ctx->protectOverride = 1;
  EXPECT_NE(type(0, 0, "2"), 0u);
  EXPECT_EQ(cell(0, 0)->value, 2);
}

// The formula lives in the top left cell of the range, and the other cells are tied to it by a
// shared array number. That number is what later entries are checked against.
TEST_F(Entry, AnArrayFormulaFillsItsRangeAndGuardsIt) {
  ctx->arrayEntry = 1;
  ctx->arraySel = Rng{3, 2, 3, 0, 2, 0};   // C3..D4, given in reverse
  // The open cell J10 lies outside the range: the range alone decides where the formula goes, and
  // the open cell is put back afterwards.
  ctx->curWin->openCell = Coord{9, 9, 0};
  uint32_t id = LoadCell(ctx, "=1+2");
  ASSERT_NE(id, 0u);
  const int number = cell(2, 2)->arrayNum;
  EXPECT_GT(number, 0);
  EXPECT_EQ(cell(2, 2)->kind, SS_KIND_FORM_NUM);
  // D3, C4 and D4, each as column and row: the cells of the range besides C3. They hold N/A and no
  // formula of their own.
  for (auto [col, row] : {std::pair{3, 2}, {2, 3}, {3, 3}}) {
    EXPECT_EQ(cell(col, row)->kind, SS_KIND_NA);
    EXPECT_EQ(cell(col, row)->arrayNum, number);
  }
  EXPECT_EQ(ctx->curWin->openCell.row, 9);

  // A range that meets part of the array is refused; the same range may be re-entered.
  ctx->arraySel = Rng{3, 4, 3, 0, 3, 0};
  // The selection is D4..D5. D4 belongs to the array and D5 does not, so accepting it would split
  // the array.
  ctx->curWin->openCell = Coord{3, 3, 0};
  EXPECT_EQ(LoadCell(ctx, "=5"), 0u);
  EXPECT_EQ(ctx->macroError, 1);
  // C3..D4 again, this time with its corners in order. It covers the array exactly, so the new
  // formula replaces the old one whole.
  ctx->arraySel = Rng{2, 3, 2, 0, 3, 0};
  EXPECT_NE(LoadCell(ctx, "=7"), 0u);

  // Outside the array-entry state its cells cannot be typed into.
  ctx->arrayEntry = 0;
  ctx->macroError = 0;
  EXPECT_EQ(type(3, 3, "9"), 0u);
  // An output cell of an array refuses typing with the same code as a protected cell.
  EXPECT_EQ(ctx->macroError, 20543);
  EXPECT_EQ(cell(3, 3)->kind, SS_KIND_NA);
}

TEST_F(Entry, TheArrayRangeOfACellIsTheLastListedThatHoldsIt) {
  // A1..J10 first, then C3..D4, which lies inside it.
  const Rng ranges[] = {{0, 9, 0, 0, 9, 0}, {2, 3, 2, 0, 3, 0}};
  // Index -1 appends, so the list keeps the order of the table, and the look-up depends on that
  // order.
  for (const Rng& r : ranges) zWriteArray(ctx, ctx->curWin->arrayRanges, -1, &r);
  Rng out;
  Coord inner{2, 2, 0}, outer{8, 8, 0}, none{20, 1, 0};
  // C3 lies in both ranges, and the later one is returned.
  GetArrayRange(ctx, &inner, &out);
  EXPECT_EQ(std::memcmp(&out, &ranges[1], sizeof out), 0);
  GetArrayRange(ctx, &outer, &out);
  EXPECT_EQ(std::memcmp(&out, &ranges[0], sizeof out), 0);
  // B21 is in neither range, so the result is the single cell itself. Callers get a usable range
  // without a separate status.
  GetArrayRange(ctx, &none, &out);
  EXPECT_EQ(out.row1, 20);
  EXPECT_EQ(out.row2, 20);
  EXPECT_EQ(out.col1, 1);
  EXPECT_EQ(out.col2, 1);
}

TEST_F(Entry, TheReaderPutKeepsBackPointersAndRegistersNothing) {
  ASSERT_NE(type(0, 0, "=C5+1"), 0u);
  const uint32_t formulaCell = GetCell(ctx, 0, 0, 0);
  // Typing the formula into A1 created C5 as a blank, because the back pointer to A1 needs a cell
  // to hang on.
  const uint32_t blank = GetCell(ctx, 2, 4, 0);
  ASSERT_NE(blank, 0u);
  ASSERT_EQ(check_for_bkptr(ctx, blank, formulaCell), 1);

  Coord c5{4, 2, 0};
  // The same id comes back: the number goes into the existing cell object, so its list of readers
  // survives.
  EXPECT_EQ(AsciiLoadPutCell(ctx, &c5, SS_KIND_NUMBER, 8, 0, 0, 0), blank);
  EXPECT_EQ(cell(2, 4)->value, 8);
  EXPECT_EQ(check_for_bkptr(ctx, blank, formulaCell), 1);

  // A formula stored by the reader has no back pointers until they are added.
  int msg = 0, pos = 0;
  char text[] = "+E9";
  // GetExp only compiles the text. It returns the formula's handle, or 0 on an error, and stores
  // no cell.
  uint32_t form = GetExp(ctx, text, 1, 0, 0, &msg, &pos);
  ASSERT_NE(form, 0u);
  ctx->doc->calcMode = 1;
  Coord b1{0, 1, 0};
  uint32_t id = AsciiLoadPutCell(ctx, &b1, SS_KIND_FORM_NUM, 0, form, 0, 1);
  ASSERT_NE(id, 0u);
  // E9 has no cell yet, which shows that the put did not register B1 as its reader.
  EXPECT_EQ(GetCell(ctx, 4, 8, 0), 0u);
  EXPECT_EQ(ctx->recalcNeeded, 1);
  // With calcMode 1 the formula is stored uncomputed and flagged as waiting for the recalculation.
  EXPECT_TRUE(CellPtr(ctx, id)->flags2 & CELL_F2_WAIT_CALC);
  // Run after the puts, this creates E9 and notes B1 as its reader. Until then nothing leads from
  // E9 to the formula that depends on it.
  LoadAddBackPtrs(ctx);
  ASSERT_NE(GetCell(ctx, 4, 8, 0), 0u);
  EXPECT_EQ(check_for_bkptr(ctx, GetCell(ctx, 4, 8, 0), id), 1);

  // Columns count from 0 and ZZ is 701, so 702 is the first one outside the sheet.
  Coord outside{0, 702, 0};
  EXPECT_EQ(AsciiLoadPutCell(ctx, &outside, SS_KIND_NUMBER, 1, 0, 0, 0), 0u);
  EXPECT_EQ(ctx->putStatus, PUT_OUTSIDE);
}

TEST_F(Entry, EntryAndValueTextsOfCells) {
  ASSERT_NE(type(0, 0, "3.25"), 0u);
  ASSERT_NE(type(0, 1, "^label"), 0u);
  Coord a3{2, 0, 0};
  PutCell(ctx, 0, &a3, SS_KIND_BLANK, 0, 0, 0, 0);
  EXPECT_EQ(entry(0, 0), "3.25");
  // The prefix is not part of the entry text; it lives on as the cell's alignment.
  EXPECT_EQ(entry(0, 1), "label");
  EXPECT_EQ(entry(0, 2), "");
  char value[64];
  // For this number cell the text shows the 2 passed last, with six decimals, and not the stored
  // 3.25.
  getValueString(ctx, GetCell(ctx, 0, 0, 0), value, sizeof value, 2);
  EXPECT_STREQ(value, "2.000000");
  getValueString(ctx, GetCell(ctx, 0, 1, 0), value, sizeof value, 0);
  EXPECT_STREQ(value, "label");
  // A number types back as the same number.
  ASSERT_NE(type(1, 0, "0.1"), 0u);
  ASSERT_NE(type(1, 1, entry(1, 0).c_str()), 0u);
  // An exact comparison on purpose: the entry text has to carry enough digits to read back as the
  // very same double.
  EXPECT_EQ(cell(1, 1)->value, 0.1);

  Rng r{0, 9, 0, 0, 2, 0};
  EXPECT_STREQ(qrngstr(ctx, &r), "A1..C10");
}

// One callback as noteCallback received it. Null texts are stored as empty strings, so the texts
// field keeps whether they were passed at all.
struct CallbackCall {
  int kind;
  Coord at;
  std::string oldEntry, oldValue, newEntry, newValue;
  bool texts;
};
// This list and the one below are globals that outlast a test, so tests that read them clear them
// first.
std::vector<CallbackCall> callbackCalls;
// Before-change calls, with the value the cell held when the callback ran.
std::vector<std::pair<Coord, double>> beforeChanges;
// Sorts the calls into two lists. For a before-change call it reads the cell while the callback
// runs, which proves that the store still holds the old value; -1 stands for a cell that does not
// exist yet.
void noteCallback(SSX* ctx, int kind, const Coord* at, const char* oe, const char* ov, const char* ne,
                  const char* nv) {
  if (kind == SSCB_BEFORE_CHANGE) {
    const CellObj* c = CellPtr(ctx, GetCell(ctx, at->col, at->row, at->sheet));
    beforeChanges.push_back({*at, c ? c->value : -1});
    return;
  }
  callbackCalls.push_back({kind, *at, oe ? oe : "", ov ? ov : "", ne ? ne : "", nv ? nv : "", oe != nullptr});
}

TEST_F(Entry, CallbacksRunOnlyWhileAMacroStoresCells) {
  callbackCalls.clear();
  beforeChanges.clear();
  SSCallBackHook = noteCallback;
  ctx->curWin->openCell = Coord{1, 1, 0};
  ASSERT_NE(ssLoadCellWithCallback(ctx, "5", SSCB_CELL_LOAD), 0u);
  // The 5 was stored, but without macroPut no load callback ran. Before-change calls go to the
  // other list and do not count here.
  EXPECT_TRUE(callbackCalls.empty());

  ctx->macroPut = 1;
  ASSERT_NE(ssLoadCellWithCallback(ctx, "7", SSCB_CELL_LOAD), 0u);
  ASSERT_EQ(callbackCalls.size(), 1u);
  EXPECT_EQ(callbackCalls[0].kind, SSCB_CELL_LOAD);
  // The old entry is the 5 stored silently above, so it was read before the 7 replaced it.
  EXPECT_EQ(callbackCalls[0].oldEntry, "5");
  EXPECT_EQ(callbackCalls[0].newEntry, "7");

  Coord c4{3, 2, 0};
  ASSERT_NE(ssPutCellWithCallback(ctx, 0, &c4, SS_KIND_NUMBER, 4, 0, 0, 0, SSCB_CELL_LOAD), 0u);
  ASSERT_EQ(callbackCalls.size(), 2u);
  EXPECT_EQ(callbackCalls[1].at.row, 3);
  // C4 did not exist before this put, so its old entry is empty.
  EXPECT_EQ(callbackCalls[1].oldEntry, "");
  EXPECT_EQ(callbackCalls[1].newValue, "4.000000");
  ASSERT_NE(ssPutCellWithCallback(ctx, 0, &c4, SS_KIND_NUMBER, 5, 0, 0, 0, SSCB_AFTER_CHANGE), 0u);
  ASSERT_EQ(callbackCalls.size(), 3u);
  EXPECT_EQ(callbackCalls[2].kind, SSCB_AFTER_CHANGE);
  // An after-change call gets null texts, unlike a cell-load call, so a callback has to check the
  // kind or the pointers before it reads them.
  EXPECT_FALSE(callbackCalls[2].texts);
  // A refused put calls nothing.
  Coord outside{40000, 0, 0};
  EXPECT_EQ(ssPutCellWithCallback(ctx, 0, &outside, SS_KIND_NUMBER, 1, 0, 0, 0, SSCB_CELL_LOAD), 0u);
  EXPECT_EQ(callbackCalls.size(), 3u);
}

// Every change of a cell of a user sheet is announced before it is made, whoever
// makes it; the internal sheets announce nothing.
TEST_F(Entry, TheBeforeChangeCallbackSeesTheOldCell) {
  beforeChanges.clear();
  SSCallBackHook = noteCallback;
  Coord b2{1, 1, 0};
  ASSERT_NE(PutCell(ctx, 0, &b2, SS_KIND_NUMBER, 4, 0, 0, 0), 0u);
  ASSERT_NE(PutCell(ctx, 0, &b2, SS_KIND_NUMBER, 9, 0, 0, 0), 0u);
  RemoveCell(ctx, &b2);
  // Two puts and one removal. Each record holds the value from before its change, so the list
  // reads -1, 4, 9.
  ASSERT_EQ(beforeChanges.size(), 3u);
  EXPECT_EQ(beforeChanges[0].second, -1);   // no cell yet
  EXPECT_EQ(beforeChanges[1].second, 4);
  EXPECT_EQ(beforeChanges[2].second, 9);
  EXPECT_EQ(beforeChanges[2].first.row, 1);
  RemoveCell(ctx, &b2);   // nothing left to remove: nothing announced
  Coord internal{0, 0, SS_CHART_SHEET};
  ASSERT_NE(PutCell(ctx, 0, &internal, SS_KIND_NUMBER, 1, 0, 0, 0), 0u);
  EXPECT_EQ(beforeChanges.size(), 3u);
}

// Shown, a formula cell gives its result; typed back, its formula. On command a
// formula is computed as it is entered; automatic calculation leaves it to the
// recalculation and shows nothing until then.
TEST_F(Entry, AFormulaCellShowsItsResult) {
  // Fetches the text in two ways, as displayed and as a value, and requires them to agree, so each
  // use also checks getValueString.
  auto shown = [&](int col, int row) {
    char out[FORM_TEXT_MAX + 1];
    ssNewDspStr(ctx, GetCell(ctx, col, row, 0), out, sizeof out, 0);
    char value[FORM_TEXT_MAX + 1];
    getValueString(ctx, GetCell(ctx, col, row, 0), value, sizeof value, 0);
    EXPECT_STREQ(out, value);
    return std::string(out);
  };
  // Mode 0 computes each formula as it is entered; the switch to mode 1 below shows the other
  // behaviour.
  ctx->doc->calcMode = 0;
  struct Case {
    const char* typed;
    int kind;
    const char* shown;
  } cases[] = {
      {"=1+2", SS_KIND_FORM_NUM, "3"},
      {"=\"a\"&\"b\"", SS_KIND_FORM_TEXT, "ab"},
      {"=1/0", 108, "ERR#DIV/0"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Reset in each round, so the check below proves that this entry asked for a recalculation and
    // not an earlier one.
    ctx->recalcNeeded = 0;
    ASSERT_NE(type(0, row, c.typed), 0u);
    // A failed formula takes the error state as its kind: =1/0 becomes 108 and not a formula kind.
    // Its formula is kept all the same, as the entry text shows.
    EXPECT_EQ(cell(0, row)->kind, c.kind);
    EXPECT_EQ(shown(0, row), c.shown);
    EXPECT_EQ(entry(0, row), c.typed);
    EXPECT_EQ(ctx->recalcNeeded, 1);
    ++row;
  }
  ctx->doc->calcMode = 1;
  ASSERT_NE(type(1, 0, "=4*2"), 0u);
  // Not computed yet, so the shown text is empty until ReCalc works out 4*2.
  EXPECT_EQ(cell(1, 0)->value, SS_NOT_COMPUTED);
  EXPECT_EQ(shown(1, 0), "");
  ReCalc(ctx, 0);
  EXPECT_EQ(shown(1, 0), "8");
}

// A real-time item is unregistered when the last formula reading it lets go, and only
// once: a contributed item (status 1) through its own macro.
TEST_F(Entry, ARealTimeItemNoFormulaReadsIsUnregisteredOnce) {
  struct Call {
    std::string name, item;
    int row;
  };
  // Static, so that the interpreter lambda can reach it without a capture.
  static std::vector<Call> calls;
  calls.clear();
  // Stands in for the macro interpreter and only logs: the macro's name, then the item's name and
  // row from its arguments. The previous interpreter is kept to be put back at the end.
  KelInterpreter before = KelSetInterpreter([](const char* name, uintptr_t*, uintptr_t args) {
    calls.push_back({name, KvStrPtrFromArray(args, 0), KvIntFromArray(args, 1)});
    return 0;
  });
  // Builds one item as a row of the real-time sheet: its status in the first column and its text
  // in the second. The id returned is that of the status cell, which is where readers are noted.
  auto item = [&](int row, double status, const char* text) {
    Coord st{row, 0, int16_t(SS_RT_SHEET)}, tx{row, 1, int16_t(SS_RT_SHEET)};
    PutCell(ctx, 0, &st, SS_KIND_NUMBER, status, 0, 0, 0);
    PutCell(ctx, 0, &tx, SS_KIND_TEXT, 0, mkshared(ctx, text), 0, 0);
    return GetCell(ctx, 0, row, SS_RT_SHEET);
  };
  const uint32_t alpha = item(1, 1, "feed*alpha"), beta = item(2, 0, "feed*beta");
  const uint32_t f1 = type(0, 0, "=1"), f2 = type(0, 1, "=2");
  // The formulas =1 and =2 read no items, so their back pointers are added by hand: alpha is read
  // by f1 and f2, beta by f1 alone.
  add_bkptr(ctx, alpha, f1);
  add_bkptr(ctx, alpha, f2);
  add_bkptr(ctx, beta, f1);

  RemoveMyRealTimeBackptrs(ctx, f1);   // alpha is still read by f2
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].name, "ss_rt_unregister$");
  // Beta has status 0 and goes through the plain unregister macro. The item name passed on is the
  // part after the star.
  EXPECT_EQ(calls[0].item, "beta");
  EXPECT_EQ(calls[0].row, 2);
  // Status -1 marks the item as unregistered, which is what prevents a second call later.
  EXPECT_EQ(CellPtr(ctx, beta)->value, -1);
  RemoveMyRealTimeBackptrs(ctx, f2);
  ASSERT_EQ(calls.size(), 2u);
  // With f2 gone nobody reads alpha, and its status of 1 selects the other macro.
  EXPECT_EQ(calls[1].name, "ss_rt_uncontrib$");
  EXPECT_EQ(calls[1].item, "alpha");
  EXPECT_EQ(CellPtr(ctx, alpha)->value, -1);

  add_bkptr(ctx, alpha, f1);
  UnRegisterThisRealTimeItem(ctx, f1, 1);   // unregistered already
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(CellPtr(ctx, alpha)->value, -1);
  // The interpreter is shared by the whole process; left in place, it would go on swallowing the
  // macro calls of later tests.
  KelSetInterpreter(before);
}

// Under optimal calculation a put that leaves kind, value and content as they were
// does not mark the cells that read it; any other put does.
TEST_F(Entry, OptimalCalculationIgnoresPutsThatChangeNothing) {
  struct Case {
    bool optimal;
    double value;
    bool readerObsolete;
  } cases[] = {{true, 1, false}, {true, 5, true}, {false, 1, true}};
  const Coord a1{0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.optimal << " " << c.value);
    // Cleared at the start of each round, so the set-up runs the same way whatever the round
    // before left on.
    ctx->doc->calcFlags[2] &= uint8_t(~CALC3_OPTIMAL);
    ASSERT_NE(type(0, 0, "1"), 0u);
    ASSERT_NE(type(1, 0, "=A1+1"), 0u);
    // Computes B1 and clears its obsolete flag, so a flag found after the put can only come from
    // that put.
    ReCalc(ctx, 0);
    ASSERT_FALSE(cell(1, 0)->hasFlag(CELL_F_OBS));
    if (c.optimal) ctx->doc->calcFlags[2] |= CALC3_OPTIMAL;
    ASSERT_NE(PutCell(ctx, 2, &a1, SS_KIND_NUMBER, c.value, 0, 0, 0), 0u);
    // Under optimal calculation, putting 1 over 1 leaves B1 alone and putting 5 marks it. Without
    // it, even 1 over 1 marks B1.
    EXPECT_EQ(cell(1, 0)->hasFlag(CELL_F_OBS), c.readerObsolete);
  }
}

std::vector<std::pair<int, std::string>> recorded;
// Knows only the two symbols the test expects; another id would show up as a question mark in the
// recorded text.
const char* symbolName(int id) { return id == 1048 ? "putcell" : id == 1049 ? "arrayformula" : "?"; }
void record(int kind, const char* text) { recorded.push_back({kind, text}); }

TEST_F(Entry, TheRecorderWritesTheCallThatRepeatsAnEntry) {
  recorded.clear();
  SSMacroRecorder recorder{1000, symbolName, record};
  SSRecorder = &recorder;
  type(1, 2, "say \"hi\"");
  EXPECT_TRUE(recorded.empty());   // not recording
  ctx->recording = 1;
  type(1, 2, "say \"hi\"");
  ctx->arrayEntry = 1;
  // The selection A1..B2 is what the recorded call names, whatever the open cell is.
  ctx->arraySel = Rng{0, 1, 0, 0, 1, 0};
  LoadCell(ctx, "=1");
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[0].first, 5);
  // Quotes inside the entry are escaped with a backslash, because the entry itself stands between
  // quotes in the macro call.
  EXPECT_EQ(recorded[0].second, "putcell(\"B3\",\"say \\\"hi\\\"\")");
  EXPECT_EQ(recorded[1].second, "arrayformula(\"A1..B2\",\"=1\")");

  const std::pair<const char*, const char*> fixes[] = {{"", ""}, {"a", "a"}, {"\"", "\\\""}, {"x\"y\"", "x\\\"y\\\""}};
  for (auto [in, out] : fixes) {
    // ssFixString is not told the buffer's size, so the caller must leave room for one extra
    // character per quote: x"y" grows from 4 characters to 6.
    char buf[32];
    ssFixString(ctx, in, buf);
    EXPECT_STREQ(buf, out);
  }
}

TEST_F(Entry, DeletingAnExternalLinkNameRemovesItsCellsAndTexts) {
  for (int row = 0; row < 2; ++row) ASSERT_NE(type(1, row, "4"), 0u);
  uint32_t id = NameGen(ctx, "Linked", 1);
  ASSERT_NE(id, 0u);
  // B1..B2, the two cells filled above. The name has to cover them for DelName to remove them.
  Rng r{0, 1, 1, 0, 1, 0};
  RRng def;
  RngToRRng(ctx, &r, &def);
  RedefName(ctx, id, &def);
  // The name holds a reference on each of its link texts.
  uint32_t source = strcopy(ctx, mkshared(ctx, "other.ks"));
  uint32_t path = strcopy(ctx, mkshared(ctx, "/tmp/other.ks"));
  NameObj* nm = NamePtr(ctx, id);
  nm->linkDoc = 1;
  nm->linkSource = source;
  nm->linkPath = path;
  // Counted after the set-up is complete, so the difference at the end is exactly what DelName
  // released.
  const int64_t objects = objNumObjs(ctx);
  ASSERT_EQ(DelName(ctx, "Linked"), 1);
  EXPECT_EQ(GetCell(ctx, 1, 0, 0), 0u);
  EXPECT_EQ(GetCell(ctx, 1, 1, 0), 0u);
  // The name object itself remains, flagged as undefined and with its link fields zeroed, so it is
  // not among the objects that went.
  nm = NamePtr(ctx, id);
  EXPECT_EQ(nm->linkDoc, 0u);
  EXPECT_EQ(nm->linkSource, 0u);
  EXPECT_TRUE(nm->flags & NAME_F_UNDEFINED);
  EXPECT_EQ(objNumObjs(ctx), objects - 4);   // two cells, two texts
}

TEST_F(Entry, SavedViewsAreListedAndOwnTheirTexts) {
  ViewObj* win = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  // The entries and their table come from the context's heap because the view object takes
  // ownership of them.
  auto** entries = static_cast<char**>(TaskCalloc(ctx->om.heap, 1, sizeof(char*)));
  entries[0] = static_cast<char*>(TaskAlloc(ctx->om.heap, 6));
  std::strcpy(entries[0], "entry");
  win->entries = entries;
  win->nEntries = 1;
  win->posTables[0] = static_cast<int16_t*>(TaskAlloc(ctx->om.heap, 2 * sizeof(int16_t)));
  win->posTables[0][0] = 7;
  win->posTables[0][1] = 9;
  win->nPos[0] = 2;

  // Positions below are counted from here, so the test does not depend on how many views a new
  // document lists.
  const int before = getViewStrSize(ctx);
  SaveView(ctx, 0, 0, "First", 0, 0);
  SaveView(ctx, 0, 0, "Second", 0, 0);
  SaveView(ctx, 0, 0, "First", 0, 0);   // saved again: listed once
  ASSERT_EQ(getViewStrSize(ctx), before + 2);
  EXPECT_STREQ(getviewstr(ctx, before), "First");
  EXPECT_STREQ(getviewstr(ctx, before + 1), "Second");
  // One past the end gives null, which lets a caller walk the list without asking for its size.
  EXPECT_EQ(getviewstr(ctx, before + 2), nullptr);

  const auto* saved = static_cast<const ViewObj*>(
      ObjPtr(ctx, zReadArray(ctx, ctx->doc->views, nullptr, GetView(ctx, "Second", 0), nullptr)));
  ASSERT_EQ(saved->nEntries, 1);
  // A different pointer with the same text: the saved view has its own copy, so neither view
  // depends on the other's memory.
  EXPECT_NE(saved->entries[0], entries[0]);
  EXPECT_STREQ(saved->entries[0], "entry");
  ASSERT_EQ(saved->nPos[0], 2);
  EXPECT_EQ(saved->posTables[0][1], 9);

  DelView(ctx, "First", 0);
  EXPECT_EQ(getViewStrSize(ctx), before + 1);
  // A name that is not listed gives -1. Check for it before using the result as an index.
  EXPECT_EQ(GetView(ctx, "First", 0), -1);
  // Deleting an unknown name changes nothing.
  DelView(ctx, "Nothing", 0);
  EXPECT_EQ(getViewStrSize(ctx), before + 1);
}

// Gives each test a catalogue file of its own and points the message look-up at it.
class Catalogue : public ::testing::Test {
 protected:
  // The process id in the name keeps test runs that go on at the same time from sharing a file.
  std::filesystem::path file = std::filesystem::temp_directory_path() /
                               ("kvmsgs-" + std::to_string(::getpid()) + ".cat");
  void write(const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the look-up is pointed at it. Binary mode keeps the \r\n in the test text as written.
    std::ofstream(file, std::ios::binary) << text;
    KvMsgCatReset(file.c_str());
  }
  void TearDown() override {
    std::filesystem::remove(file);
    // The look-up is global, so it must not go on naming the removed file.
    KvMsgCatReset(nullptr);
  }
};

TEST_F(Catalogue, NumberedTextsAreLookedUpAndMissingOnesReadAsTheirNumber) {
  // Number and text may be parted by a space or a tab, a written \n becomes a line break, and a
  // carriage return at the end is dropped. Lines that do not start with a usable number are passed
  // over without spoiling the others.
  write("# messages\n20513 No such view: %s\n20543\tCannot edit\\n cell\r\n20513 View %s is missing\n"
        "x1 not a line\n27726\n123456789012 too long a number\n");
  struct Case {
    int number;
    int status;
    const char* text;
  } cases[] = {
      {20513, 0, "View %s is missing"},   // the later line wins
      {20543, 0, "Cannot edit\n cell"},
      {27726, 1, "27726"},                // a number without its text
      {1, 1, "1"},
  };
  for (const Case& c : cases) {
    char out[64] = "";
    // Status 0 means that a text was found. With 1 the buffer still gets something to show, the
    // number itself.
    EXPECT_EQ(Get_String(c.number, out, sizeof out), c.status) << c.number;
    EXPECT_STREQ(out, c.text);
    EXPECT_STREQ(KvGetStr(c.number), c.text);
  }
  // Room for four characters and the terminator: the text is cut to "View", and the status still
  // says it was found.
  char small[5];
  EXPECT_EQ(Get_String(20513, small, sizeof small), 0);
  EXPECT_STREQ(small, "View");

  // A catalogue that does not exist is no failure of its own: 20513, found a moment ago, now reads
  // as its number.
  KvMsgCatReset((file.string() + ".none").c_str());
  char out[16];
  EXPECT_EQ(Get_String(20513, out, sizeof out), 1);
  EXPECT_STREQ(out, "20513");
}

}  // namespace
