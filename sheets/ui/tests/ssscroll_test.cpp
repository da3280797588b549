// Moving over the shown rows and columns, the logical scroll keys, the scroll bars,
// hot spots and clicks of the work area, best fit, find and replace, and the
// document's callback and cell macros, on a document of the engine.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <vector>
#include <cstring>
#include <string>

#include "entrysvc.h"
#include "evalsheet.h"
#include "kvbuiltins.h"
#include "kvmsgq.h"
#include "kvwindow.h"
#include "marks.h"
#include "objtable.h"
#include "rowcol.h"
#include "rowheight.h"
#include "ssfind.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssloop.h"
#include "ssmacro.h"
#include "ssprofile.h"
#include "ssscroll.h"
#include "ssunits.h"
#include "sswork.h"
#include "testgridview.h"
#include "viewspans.h"
#include "winlayout.h"
#include "zarray.h"

namespace {

struct Sheet {
  EvalSheet s;
  SSX* ctx = s.ctx;
  SSWin* win() { return ctx->curWin; }
  ~Sheet() {
    ssForgetScroll(ctx);
    ssForgetWorkEvents(ctx);
    ssForgetGridView(ctx);
  }
};

}  // namespace

// Steps over hidden rows and columns, stopping at the first and last shown ones.
TEST(Scrolling, StepsOverShownPositions) {
  Sheet t;
  ASSERT_EQ(HideRows(t.ctx, 10, 11), 1);
  ASSERT_EQ(HideCols(t.ctx, 3, 3), 1);
  const struct {
    int axis, from, count, to, result;
  } cases[] = {
      {0, 9, 3, 14, 1},                // rows 10 and 11 hidden
      {0, 10, 1, 12, 1},               // from a hidden row onto the next shown one
      {0, 10, 0, 10, 0},               // by 0 from a hidden row: nothing
      {0, 14, -3, 9, 1},
      {0, SS_LAST_ROW - 1, 5, SS_LAST_ROW, 0},  // past the last shown row
      {0, 1, -4, 0, 0},
      {1, 2, 1, 4, 1},                 // column D hidden
      {1, 4, -2, 1, 1},
      {1, SS_LAST_COL, 1, SS_LAST_COL, 0},
  };
  for (const auto& c : cases) {
    Coord at{0, 0, 0};
    if (c.axis == 0)
      at.row = c.from;
    else
      at.col = int16_t(c.from);
    EXPECT_EQ(ScrollGen(t.ctx, &at, c.axis, c.count, 0), c.result) << c.axis << " " << c.from << " " << c.count;
    EXPECT_EQ(c.axis == 0 ? at.row : at.col, c.to) << c.axis << " " << c.from << " " << c.count;
  }
  // With follow the cursor moves by the steps made.
  t.win()->openCell = Coord{2, 0, 0};
  Coord top{0, 0, 0};
  ScrollGen(t.ctx, &top, 0, 3, 1);
  EXPECT_EQ(t.win()->openCell.row, 5);
}

// A page is the screen rows less the frozen ones, less one row of overlap; a key's
// page takes the cursor to the new top-left cell.
TEST(Scrolling, PagesOfScreenRowsAndColumns) {
  Sheet t;
  const struct {
    int screen, titles, pages, moved;
  } cases[] = {{20, 2, 1, 17}, {20, 2, -1, 0}, {1, 0, 1, 1}, {2, 0, 1, 1}, {10, 0, 2, 18}};
  for (const auto& c : cases) {
    SSGridView& g = ssGridView(t.ctx);
    g.rows.assign(size_t(c.screen), 0);
    g.titleRows = c.titles;
    g.cols.assign(size_t(c.screen), 0);
    g.titleCols = c.titles;
    t.win()->topLeft = Coord{0, 0, 0};
    PageRows(t.ctx, c.pages);
    PageColumns(t.ctx, c.pages);
    EXPECT_EQ(t.win()->topLeft.row, c.moved) << c.screen << " " << c.pages;
    EXPECT_EQ(t.win()->topLeft.col, c.moved) << c.screen << " " << c.pages;
  }
  t.win()->topLeft = Coord{0, 0, 0};
  t.win()->openCell = Coord{3, 3, 0};
  ssSetKeyDriven(t.ctx, true);
  PageRows(t.ctx, 1);
  ssSetKeyDriven(t.ctx, false);
  EXPECT_EQ(t.win()->openCell.row, 9);
  EXPECT_EQ(t.win()->openCell.col, 0);
  // The dispatcher's page, scroll and unbound rows.
  t.win()->topLeft = Coord{0, 0, 0};
  EXPECT_EQ(DspFkey(t.ctx, 37), 0);
  EXPECT_EQ(t.win()->topLeft.row, 9);
  DspFkey(t.ctx, 51);
  EXPECT_EQ(t.win()->topLeft.row, 10);
  DspFkey(t.ctx, 52);
  EXPECT_EQ(t.win()->topLeft.col, 0);
  EXPECT_EQ(DspFkey(t.ctx, 0), 0);
  // The scroll keys act while a cell is edited.
  ssLoopState(t.ctx).cellEdit = true;
  DspFkey(t.ctx, 51);
  EXPECT_EQ(t.win()->topLeft.row, 11);
  ssLoopState(t.ctx).cellEdit = false;
}

// A hidden cell is refused without the force flag; a cell of another sheet shows
// that sheet; the cursor comes into view with a row and a column of context.
TEST(Scrolling, GoingToACell) {
  Sheet t;
  t.s.put("B:A1", "other");
  t.win()->openCell = Coord{0, 0, 0};
  ASSERT_EQ(HideRows(t.ctx, 5, 6), 1);
  SSGridView& g = ssGridView(t.ctx);
  g.workWidth = 600;
  g.workHeight = 300;
  ssVfyWindow(t.ctx, 0);
  EXPECT_EQ(GotoPlace(t.ctx, 2, 5, 0, 0), 1);
  EXPECT_EQ(t.win()->openCell.row, 0);
  EXPECT_EQ(GotoPlace(t.ctx, 2, 40, 0, 0), 0);
  EXPECT_EQ(t.win()->openCell.row, 40);
  EXPECT_EQ(t.win()->topLeft.row, 39);
  EXPECT_EQ(t.win()->topLeft.col, 0);  // column C was on the screen
  EXPECT_EQ(GotoPlace(t.ctx, 0, 0, 1, 0), 0);
  const auto* v = static_cast<const ViewObj*>(ObjPtr(t.ctx, t.win()->view));
  EXPECT_EQ(v->sheet, 1);
  EXPECT_EQ(t.win()->openCell.sheet, 1);
}

// Directed scans: block edges, far ends, marks; the history keeps the newest 20.
TEST(Scrolling, ScansAndTheirHistory) {
  Sheet t;
  for (const char* a1 : {"A1", "B1", "C1", "D1", "G1", "B2"}) t.s.put(a1, "x");
  t.s.put("C5", "Apples and pears");
  ComputeBounds(t.ctx);
  const struct {
    const char* from;
    int direction, mode;
    const char* to;
    int result;
  } cases[] = {
      {"A1", 1, 0, "D1", 1},   // along the run A1:D1
      {"D1", 1, 0, "G1", 1},   // over E1:F1 to G1
      {"G1", 1, 0, "G1", 0},   // nothing further: the last used column
      {"F1", 0, 0, "D1", 1},   // from an empty cell back to the run's end
      {"B2", 1, 1, "ZZ2", 0},  // far end of an empty rest of the row
      {"G1", 1, 1, "G1", 0},   // at the last used column already
      {"D1", 0, 1, "A1", 0},
      {"B3", 3, 1, "B32767", 0},
      {"A1", 1, 201, "C5", 1},  // the goto text, any case, row by row
      {"A1", 2, 201, "A1", 0},
  };
  ssSetGotoText(t.ctx, "PEARS");
  for (const auto& c : cases) {
    t.win()->openCell = EvalSheet::at(c.from);
    EXPECT_EQ(GotoScan(t.ctx, c.direction, c.mode), c.result) << c.from << " " << c.direction << " " << c.mode;
    const Coord want = EvalSheet::at(c.to);
    EXPECT_EQ(t.win()->openCell.row, want.row) << c.from << " " << c.mode;
    EXPECT_EQ(t.win()->openCell.col, want.col) << c.from << " " << c.mode;
  }
  // The next mark from a cell before two marks on its row is the nearer one.
  const Rng far{3, 3, 6, 0, 7, 0}, nearer{3, 3, 3, 0, 4, 0};
  PutMark(t.ctx, &far);
  PutMark(t.ctx, &nearer);
  t.win()->openCell = EvalSheet::at("A4");
  EXPECT_EQ(GotoScan(t.ctx, 1, 51), 1);
  EXPECT_EQ(t.win()->openCell.col, 3);
  // Going back steps through the history; 25 gotos keep the newest 20.
  for (int i = 0; i < 25; ++i) GotoPlace(t.ctx, 0, i + 1, 0, 1);
  EXPECT_EQ(zSizeArray(t.ctx, t.ctx->doc->gotoList), 20);
  EXPECT_EQ(t.ctx->doc->gotoPos, 19);
  GotoUndo(t.ctx);
  EXPECT_EQ(t.win()->openCell.row, 24);  // where the last goto started
  GotoRedo(t.ctx);
  EXPECT_EQ(t.win()->openCell.row, 24);
}

// Edges in the headings are hot within 3 pixels (columns) and 1 pixel (rows); the
// column or row of an edge is the one left of (above) it.
TEST(WorkArea, HotSpotsOnTheHeadingEdges) {
  Sheet t;
  setView(t.ctx, 0, 0);
  ssScreenScale(t.ctx) = SSScreenScale{};
  // Columns B, C, D of 83 pixels from x 40: the edges at 122, 205 and 288; rows of 19
  // pixels from y 30: the edges at 48 and 67.
  const struct {
    int x, y, kind, col, row;
  } cases[] = {
      {119, 20, 1, 1, -1}, {118, 20, 0, -1, -1}, {125, 20, 1, 1, -1}, {126, 20, 0, -1, -1},
      {205, 20, 1, 2, -1}, {20, 47, 2, -1, 0},  {20, 49, 2, -1, 0},   {20, 46, 0, -1, -1},
      {20, 50, 0, -1, -1}, {20, 66, 2, -1, 1},  {100, 40, 0, -1, -1},
  };
  for (const auto& c : cases) {
    SSHotSpot spot;
    EXPECT_EQ(is_hotspot(t.ctx, c.x, c.y, &spot), c.kind != 0) << c.x << "," << c.y;
    EXPECT_EQ(spot.kind, c.kind) << c.x << "," << c.y;
    if (c.kind == 1) {
      EXPECT_EQ(ssGetEditCol(t.ctx, c.x, c.y), c.col) << c.x;
    } else if (c.kind == 2) {
      EXPECT_EQ(ssGetEditRow(t.ctx, c.x, c.y), c.row) << c.y;
    }
  }
  const struct {
    int state, button, kind;
  } strokes[] = {{0, 1, 2}, {1, 1, 3}, {4, 1, 4}, {5, 1, 2}, {0, 2, 5}, {1, 2, 5}, {0, 3, 1}};
  for (const auto& s : strokes) EXPECT_EQ(ss_stroke_state(s.state, s.button), s.kind) << s.state << " " << s.button;
  EXPECT_EQ(ss_motion_state(t.ctx, 0x100), 2);
  EXPECT_EQ(ss_motion_state(t.ctx, 0x200 | 1), 5);
}

// Clicks on a heading select the whole column or row, on the corner the sheet, on
// a cell the cell; Shift extends from the anchor, Control adds.
TEST(WorkArea, ClicksSelect) {
  Sheet t;
  setView(t.ctx, 0, 0);
  ssScreenScale(t.ctx) = SSScreenScale{};
  auto only = [&](Rng want) {
    Rng m{};
    ASSERT_EQ(InfoMarks(t.ctx, 0), 1);
    GetMark(t.ctx, 0, 0, &m);
    EXPECT_EQ(std::memcmp(&m, &want, sizeof m), 0) << m.row1 << ".." << m.row2 << " " << m.col1 << ".." << m.col2;
  };
  SSPickEvent(t.ctx, 160, 20, 2);  // heading C
  only(Rng{-1, SS_LAST_ROW, 2, 0, 2, 0});
  EXPECT_EQ(t.win()->openCell.col, 2);
  EXPECT_EQ(t.win()->openCell.row, 0);
  SSPickEvent(t.ctx, 20, 55, 2);  // row 2
  only(Rng{1, 1, -1, 0, int16_t(SS_LAST_COL), 0});
  SSPickEvent(t.ctx, 20, 20, 2);  // the corner
  only(Rng{0, SS_LAST_ROW, -1, 0, int16_t(SS_LAST_COL), 0});
  SSPickEvent(t.ctx, 160, 40, 2);  // C1
  EXPECT_EQ(InfoMarks(t.ctx, 0), 0);
  EXPECT_EQ(t.win()->openCell.col, 2);
  SSSelectCornerButtonOff = 1;
  SSPickEvent(t.ctx, 20, 20, 2);
  SSSelectCornerButtonOff = 0;
  EXPECT_EQ(InfoMarks(t.ctx, 0), 0);
  // A Shift-click from the cursor C1 to D2 extends; Control adds the cell.
  auto click = [&](int x, int y, int state) {
    for (int32_t type : {KV_EV_BUTTON_PRESS, KV_EV_BUTTON_RELEASE}) {
      const KvXEvent e{type, 1, x, y, 0, 0, 1, state, 0, 1000};
      SSHandleWorkWindowEvent(t.ctx, &e);
    }
  };
  click(250, 55, 1);
  only(Rng{0, 1, 2, 0, 3, 0});
  EXPECT_EQ(t.win()->openCell.col, 2);
  click(90, 55, 4);  // B2 added
  EXPECT_EQ(InfoMarks(t.ctx, 0), 2);
  EXPECT_EQ(t.win()->openCell.col, 1);
}

// A double click on a column edge fits the column, and every column of whole-column
// marks that hold it on every sheet they span; a row edge with a block selected
// fits only its row.
TEST(WorkArea, BestFitOfSelectedColumns) {
  Sheet t;
  t.s.put("B1", "a rather long text in B");
  t.s.put("C2", "an even longer text in column C");
  t.s.put("D1", "a text in D that is not selected");
  const int bestB = GetBestColWidth(t.ctx, 1, 0), bestC = GetBestColWidth(t.ctx, 2, 0);
  ASSERT_NE(bestB, GetColWidth(t.ctx, 1));
  const Rng bc{-1, SS_LAST_ROW, 1, 0, 2, 0};
  PutMark(t.ctx, &bc);
  t.win()->openCell = Coord{0, 1, 0};
  EXPECT_EQ(ssSetBestColWidth(t.ctx, 1), 0);
  EXPECT_EQ(GetColWidth(t.ctx, 1), bestB);
  EXPECT_EQ(GetColWidth(t.ctx, 2), bestC);
  // D is not selected: it keeps its width.
  EXPECT_NE(GetColWidth(t.ctx, 3), GetBestColWidth(t.ctx, 3, 0));
  // Nothing left to fit: the width comes back.
  EXPECT_EQ(ssSetBestColWidth(t.ctx, 1), bestB);
  MarksKill(t.ctx);
  const Rng block{0, 3, 0, 0, 3, 0};
  PutMark(t.ctx, &block);
  SetRowHeight(t.ctx, 1, 30, 0, 0);
  SetRowHeight(t.ctx, 2, 30, 0, 0);
  EXPECT_EQ(ssSetBestRowHeight(t.ctx, 1), 0);
  EXPECT_EQ(GetRowHeight(t.ctx, 1), GetStandardHeight(t.ctx, 1, 0));
  EXPECT_EQ(GetRowHeight(t.ctx, 2), 30);
}

// Find and replace, case by case.
TEST(FindReplace, Cases) {
  struct Cell {
    const char* a1;
    const char* entry;
  };
  const struct {
    const char* name;
    std::vector<Cell> cells;
    int kind;
    const char* pattern;
    const char* replacement;
    int caseFlag, whole, displayed;
    int result;
    const char* cursor;       // where the cursor ends
    const char* cell;         // a cell to read afterwards
    const char* text;         // its text
  } cases[] = {
      {"no case", {{"C3", "xABy"}}, SS_FIND, "ab", "", 0, 0, 0, 1, "C3", "C3", "xABy"},
      {"case", {{"C3", "xABy"}}, SS_FIND, "ab", "", 1, 0, 0, 0, "A1", "C3", "xABy"},
      {"whole 12", {{"B2", "123"}, {"C2", "12"}}, SS_FIND, "12", "", 0, 1, 0, 1, "C2", "C2", "12"},
      {"whole 12 of 123", {{"B2", "123"}}, SS_FIND, "12", "", 0, 1, 0, 0, "A1", "B2", "123"},
      {"replace all", {{"B2", "aaa"}, {"D5", "banana"}}, SS_REPLACE_ALL, "a", "bb", 0, 0, 0, 1, "D5", "B2",
       "bbbbbb"},
      {"replace all second", {{"B2", "aaa"}, {"D5", "banana"}}, SS_REPLACE_ALL, "a", "bb", 0, 0, 0, 1, "D5", "D5",
       "bbbnbbnbb"},
      {"wildcard", {{"B2", "report 2024"}}, SS_REPLACE_ALL, "r*t", "R", 0, 0, 0, 1, "B2", "B2", "R 2024"},
      {"wildcard whole", {{"B2", "report"}}, SS_FIND, "r?port", "", 0, 1, 0, 1, "B2", "B2", "report"},
      {"replace here", {{"A1", "one"}, {"B3", "one more"}}, SS_REPLACE_FIND, "one", "two", 0, 0, 0, 1, "B3", "A1",
       "two"},
      {"nothing here", {{"A1", "zero"}, {"B3", "one"}}, SS_REPLACE_FIND, "one", "two", 0, 0, 0, 0, "A1", "B3", "one"},
      {"replace nothing", {{"B2", "xyz"}}, SS_REPLACE_ALL, "q", "r", 0, 0, 0, 0, "B2", "B2", "xyz"},
      {"displayed", {{"B2", "1234.5"}}, SS_FIND, "1234.5", "", 0, 1, 1, 1, "B2", "B2", "1234.5"},
  };
  for (const auto& c : cases) {
    Sheet t;
    for (const Cell& cell : c.cells) t.s.put(cell.a1, cell.entry);
    ComputeBounds(t.ctx);
    t.win()->openCell = Coord{0, 0, 0};
    EXPECT_EQ(FindReplace(t.ctx, c.kind, nullptr, c.pattern, c.replacement, c.caseFlag, c.whole, 1, c.displayed),
              c.result)
        << c.name;
    const Coord want = EvalSheet::at(c.cursor);
    EXPECT_EQ(t.win()->openCell.row, want.row) << c.name;
    EXPECT_EQ(t.win()->openCell.col, want.col) << c.name;
    char text[SS_FIND_TEXT + 1];
    getCellStr(t.ctx, text, t.s.id(c.cell), t.s.kind(c.cell), 0);
    EXPECT_STREQ(text, c.text) << c.name;
  }
}

// A result past 1096 characters leaves the cell as it was with error 20510; a range
// without the cursor is searched from its first cell, one with it from the cell
// after it round to it; hidden rows are passed over.
// A title row leaves the scrolled area and is still searched; a hidden column is not,
// in either order.
TEST(FindReplace, TitlesAndHiddenColumns) {
  Sheet t;
  t.s.put("B2", "needle");
  t.s.put("B7", "needle title");
  t.s.put("D2", "needle column");
  ComputeBounds(t.ctx);
  const Rng row7{6, 6, 0, 0, SS_LAST_COL, 0};
  SetRstTitles(t.ctx, &row7, 1);
  ASSERT_FALSE(RowVisible(t.ctx, 6, t.win()->view));
  ASSERT_EQ(HideCols(t.ctx, 3, 3), 1);
  t.win()->openCell = Coord{0, 0, 0};
  EXPECT_EQ(FindReplace(t.ctx, SS_FIND, nullptr, "title", "", 0, 0, 1, 0), 1);
  EXPECT_EQ(t.win()->openCell.row, 6);
  for (int rowOrder : {1, 0}) {
    t.win()->openCell = Coord{0, 0, 0};
    EXPECT_EQ(FindReplace(t.ctx, SS_FIND, nullptr, "column", "", 0, 0, rowOrder, 0), 0);
    EXPECT_EQ(FindReplace(t.ctx, SS_FIND, nullptr, "needle", "", 0, 0, rowOrder, 0), 1);
    EXPECT_EQ(t.win()->openCell.row, 1);
    EXPECT_EQ(t.win()->openCell.col, 1);
  }
}

TEST(FindReplace, LimitsRangesAndHiddenRows) {
  Sheet t;
  const std::string many(600, 'a');
  t.s.put("A1", many.c_str());
  t.s.put("B1", "needle one");
  t.s.put("B3", "needle two");
  t.s.put("B5", "needle hidden");
  ComputeBounds(t.ctx);
  t.win()->openCell = Coord{0, 0, 0};
  t.ctx->macroError = 0;
  const Rng a1{0, 0, 0, 0, 0, 0};
  EXPECT_EQ(FindReplace(t.ctx, SS_REPLACE_ALL, &a1, "a", "bb", 0, 0, 1, 0), 1);
  EXPECT_EQ(t.ctx->macroError, 20510);
  char text[SS_FIND_TEXT + 1];
  getCellStr(t.ctx, text, t.s.id("A1"), SS_KIND_TEXT, 0);
  EXPECT_EQ(std::string(text), many);
  const Rng col{0, 9, 1, 0, 1, 0};  // B1:B10
  t.win()->openCell = Coord{0, 3, 0};  // D1: outside the range
  EXPECT_EQ(FindReplace(t.ctx, SS_FIND, &col, "needle", "", 0, 0, 1, 0), 1);
  EXPECT_EQ(t.win()->openCell.row, 0);
  EXPECT_EQ(FindReplace(t.ctx, SS_FIND, &col, "needle", "", 0, 0, 1, 0), 1);
  EXPECT_EQ(t.win()->openCell.row, 2);
  ASSERT_EQ(HideRows(t.ctx, 4, 4), 1);
  EXPECT_EQ(FindReplace(t.ctx, SS_FIND, &col, "hidden", "", 0, 0, 1, 0), 0);
  EXPECT_EQ(t.win()->openCell.row, 2);
  // Around the range from B3 back to B1, in column order too.
  EXPECT_EQ(FindReplace(t.ctx, SS_FIND, &col, "one", "", 0, 0, 0, 0), 1);
  EXPECT_EQ(t.win()->openCell.row, 0);
  // The order of the cells, and their distance.
  Coord at{9, 1, 0};
  ssMoveGetNextCell(&col, &at, 1);
  EXPECT_EQ(at.row, 0);
  const Rng two{0, 1, 0, 0, 1, 1};
  at = Coord{1, 1, 0};
  ssMoveGetNextCell(&two, &at, 1);
  EXPECT_EQ(at.sheet, 1);
  const Coord from{3, 1, 0}, to{1, 0, 0};
  EXPECT_EQ(ssMoveGetCellDiff(&two, &from, &to), -1 - 2 * 2);
  // The spelling checker's next text cell, and none after the last one.
  t.win()->openCell = Coord{0, 0, 0};
  char word[1100];
  EXPECT_EQ(ssSpellGotoText(t.ctx, word, 1), 1);
  EXPECT_STREQ(word, "needle one");
  t.win()->openCell = Coord{4, 1, 0};
  EXPECT_EQ(ssSpellGotoText(t.ctx, word, 1), 0);
}

namespace {

std::string gWords;
int gCalls = 0;
KelData noteWords(KelData args) {
  ++gCalls;
  gWords = KvStrPtrFromArray(args, 0) ? KvStrPtrFromArray(args, 0) : "";
  return KV_NULL;
}
constexpr KelBuiltin kNatives[] = {{"dbl_click_user_callback$", noteWords}, {"note_words", noteWords},
                                   {"user_callback$", noteWords}};

}  // namespace

// The callbacks' macro and argument, "@name words" cells, the entry text of an array
// member, and nothing at all while document macros are off.
// What a context's side tables hold goes with the context: a later context given
// the same address starts afresh.
TEST(CellCallbacks, AFreedContextLeavesNoDefaults) {
  const SSX* freed = nullptr;
  {
    Sheet t;
    ssSetDefaultCallbacks(t.ctx, SSCB_DEF_DOUBLE);
    freed = t.ctx;
  }
  EXPECT_EQ(ssDefaultCallbacks(freed), 0);
}

TEST(CellCallbacks, MacrosAndTheirArguments) {
  Sheet t;
  KelRegisterBuiltins(kNatives);
  std::snprintf(t.ctx->doc->filePath, sizeof t.ctx->doc->filePath, "%s", "/tmp/book.ks");
  const Coord b2{1, 1, 0};
  const char* texts[4] = {"say \"hi\"", nullptr, "back\\slash", nullptr};
  std::string name, arg;
  // No names and no default bits: no macro.
  EXPECT_FALSE(ssCallBackMacro(t.ctx, SSCB_USER, &b2, texts, &name, &arg));
  EXPECT_EQ(SSCallBack(t.ctx, SSCB_DOUBLE_CLICK, &b2, nullptr, nullptr, nullptr, nullptr), 0);
  ssSetDefaultCallbacks(t.ctx, SSCB_DEF_USER);
  ASSERT_TRUE(ssCallBackMacro(t.ctx, SSCB_USER, &b2, texts, &name, &arg));
  EXPECT_EQ(name, "user_callback$");
  EXPECT_EQ(arg, "/tmp/book.ks A:B2 \"say \\\"hi\\\"\" \"back\\\\slash\"");
  const struct {
    int kind, bits;
    const char* docName;
    const char* want;
  } names[] = {
      {SSCB_DOUBLE_CLICK, SSCB_DEF_DOUBLE, nullptr, "dbl_click_user_callback$"},
      {SSCB_DOUBLE_CLICK, 0, "my_dbl$", "my_dbl$"},
      {SSCB_BEFORE_CHANGE, SSCB_DEF_BEFORE, nullptr, "user_pre_cr_callback$"},
      {SSCB_AFTER_CHANGE, SSCB_DEF_AFTER, nullptr, "user_post_cr_callback$"},
      {SSCB_CELL_LOAD, SSCB_DEF_LOAD, "mine$", "user_ui_loadcell_callback$"},
      {SSCB_CELL_LOAD, SSCB_DEF_LOAD_OWN, "mine$", "mine$"},
      {SSCB_CELL_LOAD, 0, "mine$", nullptr},
  };
  const int slot[6] = {0, CB_USER, CB_DOUBLE_CLICK, CB_BEFORE_CHANGE, CB_AFTER_CHANGE, CB_CELL_LOAD};
  for (const auto& n : names) {
    ssSetDefaultCallbacks(t.ctx, n.bits);
    char* own = n.docName ? strdup(n.docName) : nullptr;
    t.ctx->doc->callbacks[slot[n.kind]] = own;
    const bool chosen = ssCallBackMacro(t.ctx, n.kind, &b2, texts, &name, &arg);
    t.ctx->doc->callbacks[slot[n.kind]] = nullptr;
    std::free(own);
    EXPECT_EQ(chosen, n.want != nullptr) << n.kind << " " << n.bits;
    if (n.want) {
      EXPECT_EQ(name, n.want) << n.kind;
    }
  }
  // "@name words" passes the words after the blank to the named macro.
  ssSetDefaultCallbacks(t.ctx, 0);
  t.s.put("C4", "@note_words two more words");
  gCalls = 0;
  SSCellMacro(t.ctx, 2, 3, 0);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gWords, "two more words");
  // The double-click callback comes first, and nothing else happens then.
  ssSetDefaultCallbacks(t.ctx, SSCB_DEF_DOUBLE);
  gCalls = 0;
  SSCellMacro(t.ctx, 2, 3, 0);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gWords, "/tmp/book.ks A:C4");
  // Document macros off: nothing runs.
  KvSSSetDocumentMacros(0);
  gCalls = 0;
  SSCellMacro(t.ctx, 2, 3, 0);
  EXPECT_EQ(SSCallBack(t.ctx, SSCB_DOUBLE_CLICK, &b2, nullptr, nullptr, nullptr, nullptr), 0);
  KvSSSetDocumentMacros(1);
  EXPECT_EQ(gCalls, 0);
  // An array member's entry text is the formula of the array's first cell.
  t.s.ctx->curWin->openCell = EvalSheet::at("E1");
  t.ctx->arrayEntry = 1;
  t.ctx->arraySel = Rng{0, 1, 4, 0, 5, 0};  // E1:F2
  LoadCell(t.ctx, "+B2*2");
  t.ctx->arrayEntry = 0;
  char anchor[1100], member[1100];
  ssGetCellEntryStr(t.ctx, 4, 0, 0, anchor);
  ssGetCellEntryStr(t.ctx, 5, 1, 0, member);
  EXPECT_STRNE(anchor, "");
  EXPECT_STREQ(member, anchor);
}

namespace {
// The sheet's window, its used area ending at `last`, painted with its sliders set.
bool windowUpTo(Sheet& t, const char* last) {
  if (mkwindow(t.ctx, 3, "", 0) != 1) return false;
  t.s.put(last, "last");
  ComputeBounds(t.ctx);
  PaintAll(t.ctx);
  ssThumbsOutOfDate(t.ctx);
  NewThumbs(t.ctx);
  return true;
}
}  // namespace

// The bars post scroll events instead of moving by themselves; a slider dragged to
// its end shows one default column beyond the used area.
TEST(ScrollBars, EventsAndTheSlidersEnd) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Sheet t;
  ASSERT_TRUE(windowUpTo(t, "T60"));
  SSFrame* f = ssFrame(t.ctx);
  GtkAdjustment* v = gtk_range_get_adjustment(GTK_RANGE(f->vscroll));
  GtkAdjustment* h = gtk_range_get_adjustment(GTK_RANGE(f->hscroll));
  EXPECT_EQ(v->value, 0);
  EXPECT_GT(v->upper, v->page_size);
  // An arrow: a scroll event with the step reason; the adjustment stays.
  EXPECT_EQ(ss_vscroll_event(GTK_RANGE(f->vscroll), GTK_SCROLL_STEP_FORWARD, 5, t.ctx), 1);
  EXPECT_EQ(v->value, 0);
  int32_t event[4] = {};
  // The task's queue also holds the window's own events: the scroll event is taken.
  auto scrollEvent = [&] {
    unsigned char bytes[KV_MES_MAX];
    int32_t kind = 0;
    size_t length = 0;
    while (KvTimedGetMessage(t.ctx->task, 0, &kind, bytes, sizeof bytes, &length)) {
      KvMessageAbsorbed(t.ctx->task);
      if (kind != KV_MES_SCROLL) continue;
      std::memcpy(event, bytes, sizeof event);
      return true;
    }
    return false;
  };
  ASSERT_TRUE(scrollEvent());
  EXPECT_EQ(event[0], 0);
  EXPECT_EQ(event[1], 1);
  SSScrollEvent(t.ctx, event);
  EXPECT_EQ(t.win()->topLeft.row, 1);
  // The horizontal slider at its end.
  const double end = h->upper - h->page_size;
  ss_hscroll_event(GTK_RANGE(f->hscroll), GTK_SCROLL_JUMP, end + 500, t.ctx);
  ASSERT_TRUE(scrollEvent());
  EXPECT_EQ(event[0], 5);
  EXPECT_EQ(event[2], int32_t(end));
  SSScrollEvent(t.ctx, event);
  SSUpdateDisplay(t.ctx);
  const SSGridView& g = ssGridView(t.ctx);
  const int U = 20;  // column U, one beyond T
  EXPECT_NE(std::find(g.cols.begin(), g.cols.end(), U), g.cols.end());
  EXPECT_EQ(std::find(g.cols.begin(), g.cols.end(), U + 2), g.cols.end());
  EXPECT_GT(t.win()->topLeft.col, 0);
  // The sliders follow the window.
  NewThumbs(t.ctx);
  EXPECT_NEAR(h->value, end, SSxpixtomil(t.ctx, 200));
  SSRemoveWindow(t.ctx);
}

// A scroll that moves the slider draws the bar again where the slider was and where
// it went: after every one-row step the bar shows what drawing it whole shows, the
// arrows at either end included.
TEST(ScrollBars, AMovedSliderLooksAsTheWholeBarDrawnAgain) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  Sheet t;
  ASSERT_TRUE(windowUpTo(t, "A300"));
  SSFrame* f = ssFrame(t.ctx);
  GtkWidget* bar = f->vscroll;
  auto picture = [&] {
    KvSyncDisplay();
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
    const GtkAllocation& a = bar->allocation;
    GdkPixbuf* p = gdk_pixbuf_get_from_drawable(nullptr, bar->window, nullptr, a.x, a.y, 0, 0, a.width, a.height);
    std::vector<unsigned char> bytes;
    if (!p) return bytes;
    const int stride = gdk_pixbuf_get_rowstride(p), row = a.width * gdk_pixbuf_get_n_channels(p);
    for (int y = 0; y < a.height; ++y) {
      const unsigned char* line = gdk_pixbuf_get_pixels(p) + size_t(y) * size_t(stride);
      bytes.insert(bytes.end(), line, line + row);
    }
    g_object_unref(p);
    return bytes;
  };
  GtkAdjustment* v = gtk_range_get_adjustment(GTK_RANGE(bar));
  int moves = 0;
  double last = v->value;
  // Down from the top, then back up to it.
  for (int step : {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}) {
    ScrollRows(t.ctx, step);
    NewThumbs(t.ctx);
    const std::vector<unsigned char> shown = picture();
    gtk_widget_queue_draw(bar);
    const std::vector<unsigned char> whole = picture();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown == whole, true) << "after a step of " << step << " to " << v->value;
    moves += v->value != last;
    last = v->value;
  }
  EXPECT_EQ(v->value, 0);
  EXPECT_GT(moves, 0);
  SSRemoveWindow(t.ctx);
}
