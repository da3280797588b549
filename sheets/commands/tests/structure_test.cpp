// Insert and delete of rows and columns: formulas and names printed back after each
// move, the dumps of round trips and of undo, the refusals, the clip range and the
// views that follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "attrpool.h"
#include "cellput.h"
#include "entrysvc.h"
#include "dumpbody.h"
#include "formula.h"
#include "gnumeric.h"
#include "movefix.h"
#include "names.h"
#include "objtable.h"
#include "recalc.h"
#include "rowcol.h"
#include "copypaste.h"
#include "structure.h"
#include "undo.h"
#include "viewspans.h"
#include "zarray.h"

namespace {

struct MoveDoc : DumpDoc {
  std::string form(int col, int row, int sheet = 0) {
    const CellObj* c = cell(col, row, sheet);
    if (!c) return "(none)";
    if (c->kind < SS_KIND_FORM_NUM || c->kind > SS_KIND_FORM_LAST) return "(kind " + std::to_string(c->kind) + ")";
    char text[FORM_TEXT_MAX + 1];
    GetDspForm(ctx, c->content, text, col, row, sheet);
    return text;
  }
  double value(int col, int row, int sheet = 0) {
    ReCalc(ctx, 0);
    const CellObj* c = cell(col, row, sheet);
    return c ? c->value : -1;
  }
  void name(const char* text, Rng r) {
    const uint32_t id = NameLookup(ctx, text);
    RRng def{};
    def.colA = r.col1, def.rowA = r.row1, def.sheetA = r.sheet1;
    def.colB = r.col2, def.rowB = r.row2, def.sheetB = r.sheet2;
    absolutifyRRng(ctx, &def);
    RedefName(ctx, id, &def);
  }
  Rng nameRange(const char* text) {
    Rng r{};
    const Coord base{0, 0, 0};
    getRngFromNameId(ctx, GetNameID(ctx, text), &r, &base);
    return r;
  }
};

Rng rows(int first, int last) { return Rng{first, last, 0, 0, SS_LAST_COL, 0}; }
Rng cols(int first, int last) { return Rng{0, SS_LAST_ROW, int16_t(first), 0, int16_t(last), 0}; }

TEST(ReferenceFixUp, FormulasFollowEachKindOfMove) {
  struct Case {
    const char* what;
    int col, row;           // where the formula is typed
    const char* text;
    int op;                 // 0 insert rows, 1 delete rows, 2 insert cols, 3 delete cols
    int first, count;
    int atCol, atRow;       // where it is afterwards
    const char* expect;
  };
  const Case cases[] = {
      {"relative refs below an inserted row", 1, 9, "=A1+A5", 0, 2, 1, 1, 10, "=A1+A6"},
      {"absolute ref below an inserted row", 1, 9, "=$A$5*2", 0, 2, 1, 1, 10, "=$A$6*2"},
      {"a range stretches over an insert", 1, 0, "=SUM(A2..A8)", 0, 4, 3, 1, 0, "=SUM(A2..A11)"},
      {"a range above an insert stays", 1, 20, "=SUM(A1..A2)", 0, 4, 3, 1, 23, "=SUM(A1..A2)"},
      {"the only referenced cell deleted", 1, 0, "=A5+1", 1, 4, 1, 1, 0, "=ERR+1"},
      {"deleted rows inside a range shrink it", 1, 0, "=SUM(A2..A9)", 1, 3, 2, 1, 0, "=SUM(A2..A7)"},
      {"deleting a range's first rows moves its start", 1, 0, "=SUM(A3..A9)", 1, 1, 3, 1, 0, "=SUM(A2..A6)"},
      {"a whole range deleted", 1, 0, "=SUM(A3..A4)", 1, 2, 3, 1, 0, "=SUM(ERR)"},
      {"a formula below deleted rows moves up", 1, 9, "=A1+A9", 1, 2, 2, 1, 7, "=A1+A7"},
      {"columns inserted before a reference", 0, 0, "=C1+$D$1", 2, 1, 2, 0, 0, "=E1+$F$1"},
      {"columns deleted before a formula", 5, 0, "=A1+E1", 3, 1, 2, 3, 0, "=A1+C1"},
      {"a deleted column referenced", 0, 0, "=C1", 3, 2, 1, 0, 0, "=ERR"},
  };
  for (const Case& k : cases) {
    MoveDoc d;
    d.typed(k.col, k.row, 0, k.text);
    Rng r = k.op < 2 ? rows(k.first, k.first + k.count - 1) : cols(k.first, k.first + k.count - 1);
    switch (k.op) {
      case 0: ASSERT_EQ(InsertRows(d.ctx, &r, k.count), 1) << k.what; break;
      case 1: ASSERT_EQ(DeleteRows(d.ctx, &r), 1) << k.what; break;
      case 2: ASSERT_EQ(InsertCols(d.ctx, &r, k.count), 1) << k.what; break;
      default: ASSERT_EQ(DeleteCols(d.ctx, &r), 1) << k.what; break;
    }
    EXPECT_EQ(d.form(k.atCol, k.atRow), k.expect) << k.what;
  }
}

TEST(ReferenceFixUp, ValuesFollowTheirCellsAndFormulasStayShared) {
  MoveDoc d;
  d.typed(0, 0, 0, "2");
  d.typed(0, 4, 0, "5");
  d.typed(1, 9, 0, "=A1+A5");
  d.typed(2, 9, 0, "=A1+A5");   // the same text in another column: another formula
  d.typed(3, 0, 0, "=$A$1*3");
  d.typed(3, 1, 0, "=$A$1*3");
  ASSERT_EQ(d.cell(3, 0)->content, d.cell(3, 1)->content);
  Rng r = rows(2, 2);
  ASSERT_EQ(InsertRows(d.ctx, &r, 1), 1);
  EXPECT_EQ(d.value(1, 10), 7);
  EXPECT_EQ(d.cell(3, 0)->content, d.cell(3, 1)->content);
  // The moved value cell is still read by the formula: changing it recalculates.
  d.typed(0, 5, 0, "10");
  EXPECT_EQ(d.value(1, 10), 12);
  EXPECT_EQ(d.cell(0, 5)->row, 5);
}

TEST(ReferenceFixUp, NamesFollowAndBlockInserts) {
  MoveDoc d;
  d.name("block", Rng{4, 8, 1, 0, 2, 0});
  d.typed(0, 0, 0, "=SUM(block)");
  Rng r = rows(0, 0);
  ASSERT_EQ(InsertRows(d.ctx, &r, 2), 1);
  Rng got = d.nameRange("block");
  EXPECT_EQ(got.row1, 6);
  EXPECT_EQ(got.row2, 10);
  r = rows(7, 7);
  ASSERT_EQ(DeleteRows(d.ctx, &r), 1);
  got = d.nameRange("block");
  EXPECT_EQ(got.row1, 6);
  EXPECT_EQ(got.row2, 9);

  d.name("tail", Rng{0, SS_LAST_ROW, 5, 0, 5, 0});
  d.ctx->macroError = 0;
  r = rows(3, 3);
  EXPECT_EQ(InsertRows(d.ctx, &r, 1), 0);
  EXPECT_EQ(d.ctx->macroError, 20485);
}

// A name whose rows are absolute and whose column is relative: rows 5..8 of the
// column left of the cell that uses it.
void relativeRows(MoveDoc& d) {
  const uint32_t id = NameLookup(d.ctx, "rel");
  RRng def{};
  def.rowA = 4, def.rowB = 7, def.colA = -1, def.colB = -1;
  def.rowAAbs = def.rowBAbs = def.sheetAAbs = def.sheetBAbs = 1;
  RedefName(d.ctx, id, &def);
}

TEST(ReferenceFixUp, RelativeNamesFollowByTheirAbsoluteParts) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  for (int row = 4; row < 8; ++row) d.typed(0, row, 0, std::to_string(row - 3).c_str());
  relativeRows(d);
  d.typed(1, 0, 0, "=SUM(rel)");
  ASSERT_EQ(d.value(1, 0), 10);
  const std::string before = dumpBody(ctx, true);
  UndoStart(ctx, 8);
  Rng r = rows(2, 3);
  ASSERT_EQ(InsertRows(ctx, &r, 2), 1);
  UndoEnd(ctx);
  EXPECT_EQ(d.value(1, 0), 10);
  const NameObj* nm = NamePtr(ctx, GetNameID(ctx, "rel"));
  EXPECT_EQ(nm->def.rowA, 6);
  EXPECT_EQ(nm->def.rowB, 9);
  EXPECT_EQ(nm->def.colA, -1);
  EXPECT_FALSE(nm->flags & NAME_F_SAVED_CURRENT);
  // The formula reads the rows where the cells now are.
  d.typed(0, 9, 0, "40");
  EXPECT_EQ(d.value(1, 0), 46);
  d.typed(0, 9, 0, "4");
  // Undone, the name is back and the formula reads the old rows again.
  ASSERT_EQ(Undo(ctx), 0);
  ctx->curWin->openCell = Coord{0, 1, 0};
  ReCalc(ctx, 0);
  EXPECT_EQ(dumpBody(ctx, true), before);
  nm = NamePtr(ctx, GetNameID(ctx, "rel"));
  EXPECT_EQ(nm->def.rowA, 4);
  EXPECT_FALSE(nm->flags & NAME_F_SAVED_CURRENT);
  d.typed(0, 7, 0, "20");
  EXPECT_EQ(d.value(1, 0), 26);
  // A delete of rows holding an absolute part removes the name; an insert that would
  // push one off the sheet is refused.
  relativeRows(d);
  ASSERT_EQ(d.value(1, 0), 26);
  ctx->curWin->openCell = Coord{0, 1, 0};
  const std::string named = dumpBody(ctx, true);
  UndoStart(ctx, 8);
  r = rows(7, 7);
  ASSERT_EQ(DeleteRows(ctx, &r), 1);
  UndoEnd(ctx);
  EXPECT_TRUE(NamePtr(ctx, NameLookup(ctx, "rel"))->flags & NAME_F_UNDEFINED);
  ASSERT_EQ(Undo(ctx), 0);
  ctx->curWin->openCell = Coord{0, 1, 0};
  EXPECT_EQ(d.value(1, 0), 26);
  EXPECT_EQ(dumpBody(ctx, true), named);
  d.typed(0, 6, 0, "30");   // A7, read through the name again
  EXPECT_EQ(d.value(1, 0), 53);
  ASSERT_EQ(DeleteRows(ctx, &r), 1);
  const uint32_t tail = NameLookup(ctx, "tail");
  RRng def{};
  def.rowA = 2, def.rowB = SS_LAST_ROW, def.colA = 0, def.colB = 0;
  def.rowAAbs = def.rowBAbs = def.sheetAAbs = def.sheetBAbs = 1;
  RedefName(ctx, tail, &def);
  ctx->macroError = 0;
  r = rows(1, 1);
  EXPECT_EQ(InsertRows(ctx, &r, 1), 0);
  EXPECT_EQ(ctx->macroError, 20485);
}

TEST(ReferenceFixUp, ACutRewritesOnlyTheFormulasThatSeeIt) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, 0, 0, "3");
  d.typed(1, 0, 0, "=A1*2");
  d.typed(2, 0, 0, "=SUM(A1..A3)");
  d.typed(4, 0, 0, "7");
  d.typed(5, 0, 0, "=E1+1");   // sees nothing of the cut
  ReCalc(ctx, 0);
  const uint32_t apart = d.cell(5, 0)->content;
  ctx->doc->clipRange = Rng{0, 0, 0, 0, 0, 0};
  ctx->doc->clipState = 2;
  const Rng target{9, 9, 0, 0, 0, 0};   // A10
  ASSERT_EQ(PasteCut(ctx, &target, 0, 0, 0, 0), 1);
  EXPECT_EQ(d.form(1, 0), "=A10*2");
  EXPECT_EQ(d.form(2, 0), "=SUM(A3..A10)");   // its first corner went with the cut
  EXPECT_EQ(d.cell(5, 0)->content, apart);
  EXPECT_FALSE(d.cell(5, 0)->hasFlag(CELL_F_OBS));
  EXPECT_EQ(d.value(1, 0), 6);
  EXPECT_EQ(d.value(2, 0), 3);
}

TEST(ReferenceFixUp, TheWalkOfAllCellsVisitsFormattedEmptyPlaces) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, 0, 0, "1");
  addCellToRowList(ctx, nullptr, 0, 2, 3, 5);   // D3 formatted, no cell
  std::vector<std::string> seen;
  const Rng all{0, 9, 0, 0, 9, 0};
  RngActionAll(
      ctx, &all,
      [](SSX*, uint32_t id, const Coord* c, void* p) {
        static_cast<std::vector<std::string>*>(p)->push_back(std::to_string(c->col) + "," + std::to_string(c->row) +
                                                            (id ? " cell" : " empty"));
        return 1;
      },
      &seen);
  EXPECT_EQ(seen, (std::vector<std::string>{"0,0 cell", "3,2 empty"}));
}

TEST(Structure, RoundTripsAndUndoGiveTheSameDump) {
  for (int op = 0; op < 4; ++op) {
    MoveDoc d;
    SSX* ctx = d.ctx;
    d.typed(0, 0, 0, "hello");
    d.typed(1, 2, 0, "42");
    d.typed(2, 5, 0, "=B3*2+SUM(A1..B9)");
    d.typed(3, 7, 0, "=C6-$B$3");
    const std::string before = dumpBody(ctx, true);
    const bool isRow = op % 2 == 0;
    Rng r = isRow ? rows(1, 2) : cols(1, 2);
    if (op < 2) {
      // Insert, then delete what was inserted.
      ASSERT_EQ(isRow ? InsertRows(ctx, &r, 2) : InsertCols(ctx, &r, 2), 1);
      ASSERT_NE(dumpBody(ctx, true), before);
      ASSERT_EQ(isRow ? DeleteRows(ctx, &r) : DeleteCols(ctx, &r), 1);
      EXPECT_EQ(dumpBody(ctx, true), before) << op;
    }
    // An insert or delete undone.
    UndoStart(ctx, isRow ? 8 : 9);
    if (op < 2) ASSERT_EQ(isRow ? InsertRows(ctx, &r, 2) : InsertCols(ctx, &r, 2), 1);
    else ASSERT_EQ(isRow ? DeleteRows(ctx, &r) : DeleteCols(ctx, &r), 1);
    UndoEnd(ctx);
    ASSERT_NE(dumpBody(ctx, true), before);
    EXPECT_EQ(Undo(ctx), 0);
    EXPECT_EQ(dumpBody(ctx, true), before) << op;
  }
}

// The formats of empty places come back with an undo: those inside the deleted
// lines (whose row list items a column delete drops), those beyond them, and those
// that a column insert pushes off the sheet.
TEST(Structure, UndoGivesBackTheFormatsOfEmptyPlaces) {
  enum Op { DELETE_ROWS, DELETE_COLS, INSERT_COLS };
  for (Op op : {DELETE_ROWS, DELETE_COLS, INSERT_COLS}) {
    MoveDoc d;
    SSX* ctx = d.ctx;
    d.typed(0, 0, 0, "1");
    d.typed(4, 4, 0, "2");
    const StyleRecord fixed2{3, 2, 0, 0};
    ssSetCellStyle(ctx, const_cast<CellObj*>(d.cell(4, 4)), &fixed2);
    const int styled = d.cell(4, 4)->attr;
    addCellToRowList(ctx, nullptr, 0, 1, 1, styled);             // B2: inside the deleted lines
    addCellToRowList(ctx, nullptr, 0, 2, 2, 1);                  // C3: inside, the default index
    addCellToRowList(ctx, nullptr, 0, 1, 6, styled);             // G2: beyond them
    addCellToRowList(ctx, nullptr, 0, 6, 0, styled);             // A7: beyond them
    addCellToRowList(ctx, nullptr, 0, 2, SS_LAST_COL, styled);   // ZZ3: pushed off by an insert
    const std::string before = dumpBody(ctx, true);
    ASSERT_NE(before.find("Row List"), std::string::npos);
    Rng r = op == DELETE_ROWS ? rows(1, 2) : cols(1, 2);
    UndoStart(ctx, op == DELETE_ROWS ? 8 : 9);
    if (op == DELETE_ROWS) ASSERT_EQ(DeleteRows(ctx, &r), 1);
    else if (op == DELETE_COLS) ASSERT_EQ(DeleteCols(ctx, &r), 1);
    else ASSERT_EQ(InsertCols(ctx, &r, 2), 1);
    UndoEnd(ctx);
    ASSERT_NE(dumpBody(ctx, true), before);
    EXPECT_EQ(Undo(ctx), 0);
    EXPECT_EQ(dumpBody(ctx, true), before) << op;
  }
}

Rng sheets(int first, int last) { return Rng{0, SS_LAST_ROW, 0, int16_t(first), SS_LAST_COL, int16_t(last)}; }

TEST(Structure, SheetsRoundTripAndUndo) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, 0, 1, "7");
  d.typed(0, 1, 2, "8");
  d.typed(1, 1, 2, "=SUM(A:A1..B:A1)");
  d.typed(0, 0, 0, "=B:A1+C:A2");   // the window stays on sheet A
  const std::string before = dumpBody(ctx, true);
  Rng r = sheets(1, 2);
  ASSERT_EQ(InsertSheets(ctx, &r, 2), 1);
  EXPECT_EQ(ctx->doc->nPlates, 5);
  EXPECT_EQ(d.form(0, 0), "=D:A1+E:A2");
  EXPECT_EQ(d.value(0, 0), 15);
  EXPECT_EQ(d.form(1, 1, 4), "=SUM(A:A1..D:A1)");
  ASSERT_EQ(DeleteSheets(ctx, &r), 1);
  EXPECT_EQ(dumpBody(ctx, true), before);

  UndoStart(ctx, 13);
  ASSERT_EQ(InsertSheets(ctx, &r, 2), 1);
  UndoEnd(ctx);
  EXPECT_EQ(Undo(ctx), 0);
  EXPECT_EQ(dumpBody(ctx, true), before);

  // A reference into a deleted sheet is lost; later sheets move back.
  Rng b = sheets(1, 1);
  ASSERT_EQ(DeleteSheets(ctx, &b), 1);
  EXPECT_EQ(d.form(0, 0), "=ERR+B:A2");
  EXPECT_EQ(d.form(1, 1, 1), "=SUM(A:A1..A:A1)");
}

TEST(Structure, SheetDeletesThatCannotBe) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, 0, 1, "1");   // two sheets
  Rng all = sheets(0, 1), beyond = sheets(1, 3);
  ctx->macroError = 0;
  EXPECT_EQ(DeleteSheets(ctx, &all), 0);
  EXPECT_EQ(ctx->macroError, 1);
  ctx->macroError = 0;
  EXPECT_EQ(DeleteSheets(ctx, &beyond), 0);
  EXPECT_EQ(ctx->macroError, 1);
  // The window on the deleted sheet goes to sheet 0.
  ctx->curWin->openCell = Coord{3, 2, 1};
  Rng second = sheets(1, 1);
  ASSERT_EQ(DeleteSheets(ctx, &second), 1);
  EXPECT_EQ(ctx->curWin->openCell.sheet, 0);
  EXPECT_EQ(ctx->doc->nPlates, 1);
}

TEST(Structure, RowsPushedOffTheSheet) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, SS_LAST_ROW - 2, 0, "1");
  d.ctx->macroError = 0;
  Rng r = rows(0, 0);
  EXPECT_EQ(InsertRows(ctx, &r, 5), 0);
  EXPECT_EQ(ctx->macroError, 20485);
  EXPECT_EQ(d.cell(0, SS_LAST_ROW - 2)->value, 1);

  // With the last rows empty, references to them are lost.
  MoveDoc e;
  e.typed(0, 0, 0, "=A32766");
  e.typed(1, 0, 0, "=SUM(A100..A32767)");
  e.ctx->macroError = 0;
  r = rows(10, 10);
  EXPECT_EQ(InsertRows(e.ctx, &r, 5), 1);
  EXPECT_EQ(e.ctx->macroError, 20689);
  EXPECT_EQ(e.form(0, 0), "=ERR");
  EXPECT_EQ(e.form(1, 0), "=SUM(ERR)");
}

TEST(Structure, DeletingAllRowsOrColumnsIsRefused) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  d.typed(0, SS_LAST_ROW, 0, "7");
  Rng all = rows(0, SS_LAST_ROW);
  EXPECT_EQ(DeleteRows(ctx, &all), 0);
  EXPECT_EQ(ctx->macroError, 27700);
  Rng allCols = cols(0, SS_LAST_COL);
  EXPECT_EQ(DeleteCols(ctx, &allCols), 0);
  Rng most = rows(0, SS_LAST_ROW - 1);
  EXPECT_EQ(DeleteRows(ctx, &most), 1);
  EXPECT_EQ(d.cell(0, 0)->value, 7);
}

TEST(Structure, AnArrayFormulaCutByTheChangeRefusesIt) {
  MoveDoc d;
  const Rng array{4, 5, 0, 0, 1, 0};   // A5..B6
  ASSERT_GT(addArrayFormulaRange(d.ctx, &array), 0);
  Rng r = rows(5, 5);
  d.ctx->macroError = 0;
  EXPECT_EQ(InsertRows(d.ctx, &r, 1), 0);
  EXPECT_EQ(d.ctx->macroError, 27700);
  r = rows(4, 4);
  d.ctx->macroError = 0;
  EXPECT_EQ(DeleteRows(d.ctx, &r), 0);
  EXPECT_EQ(d.ctx->macroError, 27700);
  r = rows(2, 2);   // the whole array moves down
  EXPECT_EQ(InsertRows(d.ctx, &r, 1), 1);
}

TEST(Structure, TheClipRangeFollows) {
  MoveDoc d;
  SSDoc* doc = d.ctx->doc;
  doc->clipState = 1;
  doc->clipRange = Rng{5, 8, 1, 0, 2, 0};
  Rng r = rows(2, 3);
  ASSERT_EQ(InsertRows(d.ctx, &r, 2), 1);
  EXPECT_EQ(doc->clipRange.row1, 7);
  EXPECT_EQ(doc->clipRange.row2, 10);
  r = rows(8, 9);
  ASSERT_EQ(DeleteRows(d.ctx, &r), 1);
  EXPECT_EQ(doc->clipRange.row1, 7);
  EXPECT_EQ(doc->clipRange.row2, 8);
  r = rows(6, 9);
  ASSERT_EQ(DeleteRows(d.ctx, &r), 1);
  EXPECT_EQ(doc->clipState, 0);
}

TEST(Structure, ViewsFollow) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  auto* v = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  ASSERT_NE(v, nullptr);
  v->colWidths[4] = 20;   // column E
  v->colWidths[SS_LAST_COL] = 30;
  v->titleCols[0] = 6;
  v->nTitleCols = 1;
  Rng r = cols(2, 3);
  ASSERT_EQ(DeleteCols(ctx, &r), 1);
  v = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  EXPECT_EQ(v->colWidths[2], 20);
  EXPECT_EQ(v->colWidths[4], 255);
  EXPECT_EQ(v->colWidths[SS_LAST_COL], 255);
  EXPECT_EQ(v->colWidths[SS_LAST_COL - 2], 30);
  EXPECT_EQ(v->titleCols[0], 4);

  v->titleRows[0] = 1;
  v->nTitleRows = 1;
  ctx->macroError = 0;
  Rng titled = rows(0, 2);
  EXPECT_EQ(DeleteRows(ctx, &titled), 0);
  EXPECT_EQ(ctx->macroError, 27712);
}

TEST(Structure, ShownRangesTitlesAndBreaksFollow) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  const uint32_t view = ctx->curWin->view;
  d.typed(0, 30, 0, "1");
  // Rows 1-5 and 10-20 shown; title row 26 (index 25) hidden in the scrolling part.
  ssSetViewSpans(ctx, view, true, {{0, 4}, {9, 19}, {21, 24}, {26, SS_LAST_ROW}});
  auto* v = static_cast<ViewObj*>(ObjPtr(ctx, view));
  v->titleRows[0] = 25;
  v->nTitleRows = 1;
  for (uint32_t b : {20u, uint32_t(SS_LAST_ROW), 0xFFFFu ^ 4u}) zAppendId(ctx, v->pageBreaks, b);   // rows 21, 32767; column E
  const std::string before = dumpBody(ctx, true);
  Rng r = rows(2, 3);
  ASSERT_EQ(InsertRows(ctx, &r, 2), 1);
  EXPECT_EQ(ssViewSpans(ctx, view, true),
            (SpanList{{0, 6}, {11, 21}, {23, 26}, {28, SS_LAST_ROW}}));
  v = static_cast<ViewObj*>(ObjPtr(ctx, view));
  EXPECT_EQ(v->titleRows[0], 27);
  std::vector<uint32_t> breaks;
  for (int i = 0; i < zSizeArray(ctx, v->pageBreaks); ++i) breaks.push_back(zReadArray(ctx, v->pageBreaks, nullptr, i, nullptr));
  EXPECT_EQ(breaks, (std::vector<uint32_t>{22, 0xFFFFu ^ 4u}));   // the break at the last row went
  ASSERT_EQ(DeleteRows(ctx, &r), 1);
  EXPECT_EQ(ssViewSpans(ctx, view, true), (SpanList{{0, 4}, {9, 19}, {21, 24}, {26, SS_LAST_ROW}}));
  // The break at the last row is gone for good; the rest of the dump is as it was.
  const uint32_t lastRow = SS_LAST_ROW;
  InsertArrayElement(ctx, static_cast<ViewObj*>(ObjPtr(ctx, view))->pageBreaks, 1, &lastRow);
  EXPECT_EQ(dumpBody(ctx, true), before);
  // Deleting rows 9..12 cuts the start of the pair they reach into.
  Rng middle = rows(8, 11);
  ASSERT_EQ(DeleteRows(ctx, &middle), 1);
  EXPECT_EQ(ssViewSpans(ctx, view, true), (SpanList{{0, 4}, {8, 15}, {17, 20}, {22, SS_LAST_ROW}}));
  EXPECT_EQ(static_cast<ViewObj*>(ObjPtr(ctx, view))->titleRows[0], 21);

  // A column break follows its column; a column insert and delete give the dump back.
  MoveDoc e;
  const uint32_t ev = e.ctx->curWin->view;
  e.typed(0, 0, 0, "1");
  zAppendId(e.ctx, static_cast<ViewObj*>(ObjPtr(e.ctx, ev))->pageBreaks, 0xFFFFu ^ 4u);
  const std::string colsBefore = dumpBody(e.ctx, true);
  Rng c = cols(1, 2);
  ASSERT_EQ(InsertCols(e.ctx, &c, 2), 1);
  EXPECT_EQ(zReadArray(e.ctx, static_cast<ViewObj*>(ObjPtr(e.ctx, ev))->pageBreaks, nullptr, 0, nullptr), 0xFFFFu ^ 6u);
  ASSERT_EQ(DeleteCols(e.ctx, &c), 1);
  EXPECT_EQ(dumpBody(e.ctx, true), colsBefore);
}

TEST(Structure, FormulasThatGiveTheirOwnPlaceAreCalculatedAgain) {
  MoveDoc d;
  SSX* ctx = d.ctx;
  d.typed(1, 9, 0, "=ROW()");
  d.typed(2, 9, 0, "=COLUMN()");
  d.typed(3, 9, 0, "=SHEET()");
  ReCalc(ctx, 0);
  ASSERT_EQ(d.value(1, 9), 10);
  Rng r = rows(2, 2);
  ASSERT_EQ(InsertRows(ctx, &r, 1), 1);
  EXPECT_EQ(d.value(1, 10), 11);
  r = cols(0, 0);
  ASSERT_EQ(InsertCols(ctx, &r, 2), 1);
  EXPECT_EQ(d.value(4, 10), 5);
  r = rows(0, 4);
  ASSERT_EQ(DeleteRows(ctx, &r), 1);
  EXPECT_EQ(d.value(3, 5), 6);
  r = cols(0, 1);
  ASSERT_EQ(DeleteCols(ctx, &r), 1);
  EXPECT_EQ(d.value(2, 5), 3);
  Rng s = sheets(0, 0);
  ASSERT_EQ(InsertSheets(ctx, &s, 1), 1);
  EXPECT_EQ(d.value(3, 5, 1), 2);
}

// Every cell of sheet A as Gnumeric reads it: numbers as they stand, formulas in its
// syntax (ranges with ":").
std::vector<GnumericCell> asGnumeric(MoveDoc& d, int rows, int cols) {
  std::vector<GnumericCell> out;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < cols; ++col) {
      const CellObj* c = d.cell(col, row);
      if (!c) continue;
      std::string entry;
      if (c->kind == SS_KIND_NUMBER) {
        entry = std::to_string(c->value);
      } else if (c->kind >= SS_KIND_FORM_NUM && c->kind <= SS_KIND_FORM_LAST) {
        entry = d.form(col, row);
        for (size_t at; (at = entry.find("..")) != std::string::npos;) entry.replace(at, 2, 1, ':');
      } else {
        continue;
      }
      out.push_back({row, col, entry});
    }
  return out;
}

// Moves change no formula's value: after inserts, deletes and a cut, the formulas
// printed back and computed by Gnumeric give what they gave before the moves.
TEST(ReferenceFixUp, MovedFormulasComputeAsGnumericComputesThem) {
  if (!GnumericAvailable()) GTEST_SKIP() << "ssconvert is not installed";
  MoveDoc d;
  SSX* ctx = d.ctx;
  for (int row = 0; row < 10; ++row) d.typed(0, row, 0, std::to_string(row * row + 1).c_str());
  const char* formulas[][3] = {
      {"=A1*2", "=SUM(A1..A10)", "=$A$5+A6"},
      {"=B1+B2", "=SUM(B1..B3)*$A$2", "=A10-A1"},
      {"=MAX(A3..A7)+C1", "=MIN($A$3..$A$10)*7", "=B3*C3"},
  };
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) d.typed(col + 1, row, 0, formulas[col][row]);
  ReCalc(ctx, 0);
  std::vector<double> before;
  for (int col = 1; col <= 3; ++col)
    for (int row = 0; row < 3; ++row) before.push_back(d.cell(col, row)->value);
  const GnumericResult original = GnumericRecalc(asGnumeric(d, 12, 6));
  ASSERT_TRUE(original.ok) << original.error;

  Rng r = rows(4, 6);
  ASSERT_EQ(InsertRows(ctx, &r, 3), 1);   // rows 5..7, inside the referenced ranges
  r = cols(1, 2);
  ASSERT_EQ(InsertCols(ctx, &r, 2), 1);   // the formulas move two columns right
  r = rows(15, 16);
  ASSERT_EQ(DeleteRows(ctx, &r), 1);      // empty rows below everything
  ctx->doc->clipRange = Rng{0, 2, 3, 0, 3, 0};   // the first formulas, D1..D3, cut to J5
  ctx->doc->clipState = 2;
  const Rng target{4, 4, 9, 0, 9, 0};
  ASSERT_EQ(PasteCut(ctx, &target, 0, 0, 0, 0), 1);
  ReCalc(ctx, 0);
  const GnumericResult moved = GnumericRecalc(asGnumeric(d, 25, 12));
  ASSERT_TRUE(moved.ok) << moved.error;
  size_t i = 0;
  for (int col = 1; col <= 3; ++col)
    for (int row = 0; row < 3; ++row, ++i) {
      const int atCol = col == 1 ? 9 : col + 2, atRow = col == 1 ? row + 4 : row;
      const std::string text = d.form(atCol, atRow);
      double peerBefore = 0, peerAfter = 0;
      ASSERT_TRUE(original.number(row, col, &peerBefore)) << original.at(row, col);
      ASSERT_TRUE(moved.number(atRow, atCol, &peerAfter)) << text << " " << moved.at(atRow, atCol);
      EXPECT_DOUBLE_EQ(d.cell(atCol, atRow)->value, before[i]) << text;
      EXPECT_DOUBLE_EQ(peerAfter, peerBefore) << text;
      EXPECT_DOUBLE_EQ(peerAfter, d.cell(atCol, atRow)->value) << text;
    }
  EXPECT_EQ(d.form(4, 0), "=J5+J6");
  EXPECT_EQ(d.form(4, 1), "=SUM(J5..J7)*$A$2");
}

}  // namespace
