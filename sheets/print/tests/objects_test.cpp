// Placed objects on a real document: the position tables of a view and their lazy
// repair, anchors turned into rectangles and back, the fix-up of anchors when columns
// are inserted and deleted (and its undo), stacking, names and property letters, the
// hit test over a window's shown objects and the rectangle arithmetic.
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>
#include <cstdio>

#include "docpos.h"
#include "objdraw.h"
#include "objdrag.h"
#include "objgeom.h"
#include "objlist.h"
#include "objtable.h"
#include "sheetdoc.h"
#include "sheetstore.h"
#include "ssobj.h"
#include "startup.h"
#include "structure.h"
#include "undo.h"
#include "viewspans.h"
#include "winlayout.h"
#include "sshost.h"
#include "ssunits.h"

#include <cstring>
#include <vector>

#include "kvregistry.h"

namespace {

struct ObjDoc : SheetDoc {
  uint32_t view() const { return ctx->curWin->view; }
  ViewObj* v() const { return static_cast<ViewObj*>(ObjPtr(ctx, view())); }
  void repair() { ssUpdateRowColDocPosition(ctx, view()); }
  // Sum of the zoomed sizes of rows (columns) 0 .. n-1.
  int32_t rowsBefore(int n) {
    int32_t s = 0;
    for (int r = 0; r < n; ++r) s += ssGetSplRowHeight(ctx, view(), r);
    return s;
  }
  int32_t colsBefore(int n) {
    int32_t s = 0;
    for (int c = 0; c < n; ++c) s += ssGetSplColWidth(ctx, view(), c);
    return s;
  }
  SSObj* place(const char* name, int row1, int col1, int row2, int col2, int property = 1) {
    SSObj* o = SSCreateObj(ctx, name, SSOBJ_GRAPHICS, nullptr, 0, 0);
    o->rng = Rng{row1, row2, int16_t(col1), 0, int16_t(col2), 0};
    o->botXOff = o->botYOff = 0.9;
    ssObjSetProperty(o, property);
    repair();
    const SSRect r = ssGetObjDocPos(ctx, view(), &o->rng, 0, 0, 0.9, 0.9);
    o->x = r.x;
    o->y = r.y;
    o->width = r.width;
    o->height = r.height;
    return o;
  }
};

TEST(DocPositions, GroupsGiveRowAndColumnPlacesAndRepairLazily) {
  ObjDoc d;
  d.repair();
  const uint32_t view = d.view();
  // Row 72 starts where group 0 ends; the table agrees with a plain sum everywhere.
  EXPECT_EQ(ssConvertRowToLoc(d.ctx, view, 72), int32_t(d.v()->docPosTable[0]));
  for (int row : {0, 1, 71, 72, 143, 5000, SS_LAST_ROW}) EXPECT_EQ(ssConvertRowToLoc(d.ctx, view, row), d.rowsBefore(row)) << row;
  for (int col : {0, 19, 20, 600, SS_LAST_COL}) EXPECT_EQ(ssConvertColToLoc(d.ctx, view, col), d.colsBefore(col)) << col;
  // Rows of groups 2 and 5 grow: one repair pass shifts every later group right.
  const uint32_t before6 = d.v()->docPosTable[6];
  SSSetRowHeight(d.ctx, view, 150, 40, 0);
  SSSetRowHeight(d.ctx, view, 400, 50, 0);
  EXPECT_TRUE(ssDocRowDamaged(d.ctx, view, 2));
  EXPECT_TRUE(ssDocRowDamaged(d.ctx, view, 5));
  EXPECT_FALSE(ssDocRowDamaged(d.ctx, view, 3));
  d.repair();
  EXPECT_FALSE(ssDocRowDamaged(d.ctx, view, 2));
  const int32_t grown = ssGetSplRowHeight(d.ctx, view, 150) + ssGetSplRowHeight(d.ctx, view, 400) -
                        2 * ssGetSplRowHeight(d.ctx, view, 151);
  EXPECT_EQ(int32_t(d.v()->docPosTable[6]), int32_t(before6) + grown);
  for (int row : {150, 151, 300, 401, 20000}) EXPECT_EQ(ssConvertRowToLoc(d.ctx, view, row), d.rowsBefore(row)) << row;
  // A hidden column adds nothing and the search passes it over.
  ssHideLines(d.ctx, view, false, 3, 3);
  const Rng all{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, 0};
  ssTouchDocPositionFlags(d.ctx, view, &all);
  d.repair();
  EXPECT_EQ(ssConvertColToLoc(d.ctx, view, 3), ssConvertColToLoc(d.ctx, view, 4));
  int row, col;
  double cf, rf;
  ssDocPosToRowCol(d.ctx, view, ssConvertColToLoc(d.ctx, view, 4), 0, &row, &col, &cf, &rf);
  EXPECT_EQ(col, 4);
  ssDocPosToRowCol(d.ctx, view, ssConvertColToLoc(d.ctx, view, 5) - 1, ssConvertRowToLoc(d.ctx, view, 9) + 1, &row,
                   &col, &cf, &rf);
  EXPECT_EQ(col, 4);
  EXPECT_EQ(row, 9);
  EXPECT_GT(cf, 0.5);
  // One cell and one row of cells.
  const SSRect cell = SSCvtCellToDocLoc(d.ctx, Coord{2, 1, 0});
  const Rng one{2, 2, 1, 0, 1, 0}, wide{2, 2, 1, 0, 5, 0};
  const SSRect a = SSCvtRngToDocLoc(d.ctx, &one), b = SSCvtRngToDocLoc(d.ctx, &wide);
  EXPECT_EQ(a.width, cell.width);
  EXPECT_EQ(a.height, cell.height);
  EXPECT_EQ(b.height, cell.height);
  EXPECT_EQ(b.width, ssConvertColToLoc(d.ctx, view, 6) - cell.x);
}

// A lookup that starts from a hinted line answers exactly as the plain one, whatever
// the hint: right, a line off either way, far off, out of the sheet; beside a hidden
// line, before the plane, on stale groups and in a view with title columns.
TEST(DocPositions, HintedLookupsAnswerAsThePlainOne) {
  ObjDoc d;
  const uint32_t view = d.view();
  for (int r = 0; r < 400; ++r) SSSetRowHeight(d.ctx, view, r, 10 + (r * 7) % 23, 0);
  ssHideLines(d.ctx, view, true, 30, 30);
  ssHideLines(d.ctx, view, false, 3, 3);
  const Rng all{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, 0};
  ssTouchDocPositionFlags(d.ctx, view, &all);
  d.repair();
  auto same = [&](const char* when) {
    SCOPED_TRACE(when);
    const int32_t ys[] = {-5, 0, ssConvertRowToLoc(d.ctx, view, 29) + 1, ssConvertRowToLoc(d.ctx, view, 31),
                          ssConvertRowToLoc(d.ctx, view, 31) - 1, ssConvertRowToLoc(d.ctx, view, 250) + 7,
                          ssConvertRowToLoc(d.ctx, view, SS_LAST_ROW) + 1};
    const int32_t xs[] = {-1, 0, ssConvertColToLoc(d.ctx, view, 4), ssConvertColToLoc(d.ctx, view, 4) - 1,
                          ssConvertColToLoc(d.ctx, view, 40) + 3};
    for (const int32_t y : ys)
      for (const int32_t x : xs) {
        int row, col;
        double cf, rf;
        ssDocPosToRowCol(d.ctx, view, x, y, &row, &col, &cf, &rf);
        for (const int hint : {row, row + 1, row - 1, row + 2, 0, -3, SS_LAST_ROW + 5}) {
          int hr = hint, hc = hint == row ? col : hint;
          double hcf = -1, hrf = -1;
          ssDocPosToRowColNear(d.ctx, view, x, y, &hr, &hc, &hcf, &hrf);
          EXPECT_EQ(hr, row) << x << "," << y << " hint " << hint;
          EXPECT_EQ(hc, col) << x << "," << y << " hint " << hint;
          EXPECT_EQ(hrf, rf) << x << "," << y << " hint " << hint;
          EXPECT_EQ(hcf, cf) << x << "," << y << " hint " << hint;
        }
      }
  };
  same("repaired");
  SSSetRowHeight(d.ctx, view, 100, 60, 0);
  same("a stale group");
  d.repair();
  same("repaired again");
  ViewObj* v = d.v();
  v->titleCols[0] = 7;
  v->nTitleCols = 1;
  ssTouchDocPositionFlags(d.ctx, view, &all);
  d.repair();
  same("title columns");
}

TEST(DocPositions, TitleColumnsComeFirstAndWholeColumnRangesMarkFromTheTop) {
  ObjDoc d;
  ViewObj* v = d.v();
  v->titleCols[0] = 7;
  v->nTitleCols = 1;
  const Rng all{0, SS_LAST_ROW, 0, 0, SS_LAST_COL, 0};
  ssTouchDocPositionFlags(d.ctx, d.view(), &all);
  d.repair();
  const int title = ssGetTitleColWidth(d.ctx, d.view());
  EXPECT_EQ(title, ssTitleColSize(d.ctx, d.view(), 7));
  EXPECT_EQ(ssConvertColToLoc(d.ctx, d.view(), 7), 0);
  EXPECT_EQ(ssConvertColToLoc(d.ctx, d.view(), 0), title);
  int row, col;
  double cf, rf;
  ssDocPosToRowCol(d.ctx, d.view(), title / 2, 0, &row, &col, &cf, &rf);
  EXPECT_EQ(col, 7);
  const Rng columns{-1, SS_LAST_ROW, 2, 0, 2, 0};
  ssTouchDocPositionFlags(d.ctx, d.view(), &columns);
  EXPECT_TRUE(ssDocRowDamaged(d.ctx, d.view(), 0));
}

TEST(ObjectPositions, EntriesAreMadeFoundAndRemovedInPlace) {
  ObjDoc d;
  d.repair();
  SSObj* a = d.place("A", 0, 0, 0, 0);
  SSObj* b = d.place("B", 1, 1, 1, 1);
  SSObj* c = d.place("C", 2, 2, 2, 2);
  for (SSObj* o : {a, b, c}) ssObjAddDocPosToAllViews(d.ctx, o, d.view(), 1, 2, 3, 4);
  ASSERT_EQ(d.v()->nObjPos, 3);
  ssObjRemoveObjFromAllViews(d.ctx, b);
  ASSERT_EQ(d.v()->nObjPos, 2);
  EXPECT_STREQ(d.v()->objPos[1].name, "C");
  ssObjRemoveObjFromAllViews(d.ctx, c);
  ssObjRemoveObjFromAllViews(d.ctx, a);
  EXPECT_EQ(d.v()->nObjPos, 0);
  EXPECT_EQ(d.v()->objPos, nullptr);
}

TEST(Anchors, RectangleAndAnchorAgreeAndSizesFindTheLastCell) {
  ObjDoc d;
  d.repair();
  const uint32_t view = d.view();
  SSObj* o = d.place("Pic", 3, 2, 3, 2);
  o->topXOff = 0.5;
  o->topYOff = 0.25;
  int32_t x, y;
  ssObjGetXYIn(d.ctx, view, o, &x, &y);
  EXPECT_EQ(x, ssConvertColToLoc(d.ctx, view, 2) + ssGetSplColWidth(d.ctx, view, 2) / 2);
  // A size three and a half columns wide ends in column 5 (or 6) past the half.
  const int w = ssGetSplColWidth(d.ctx, view, 2);
  int lastRow, lastCol;
  double bx, by;
  ssGetObjBRCorner(d.ctx, view, 3, 2, 0.5, 0.25, 3 * w, 2, &lastRow, &lastCol, &bx, &by);
  EXPECT_EQ(lastCol, 5);
  EXPECT_NEAR(bx, 0.5, 0.05);
  EXPECT_EQ(lastRow, 3);   // inside the first row
  EXPECT_LT(by, 1);
  // Past the last shown row the corner stays on it with an offset above 1.
  ssGetObjBRCorner(d.ctx, view, SS_LAST_ROW - 1, 0, 0, 0, 1, 100 * ssGetSplRowHeight(d.ctx, view, 0), &lastRow,
                   &lastCol, &bx, &by);
  EXPECT_EQ(lastRow, SS_LAST_ROW);
  EXPECT_GT(by, 1);
  // The rectangle from a whole anchor reads back to the same anchor.
  SSObj* p = d.place("Box", 10, 3, 14, 6);
  p->topXOff = 0.25;
  p->botXOff = 0.75;
  p->topYOff = 0.5;
  p->botYOff = 0.5;
  const SSRect r = ssGetObjDocPos(d.ctx, view, &p->rng, p->topXOff, p->topYOff, p->botXOff, p->botYOff);
  Rng back{};
  double tx, ty, bxx, byy;
  ssObjPosToRng(d.ctx, view, r, &back, &tx, &ty, &bxx, &byy);
  EXPECT_EQ(back.row1, 10);
  EXPECT_EQ(back.row2, 14);
  EXPECT_EQ(back.col1, 3);
  EXPECT_EQ(back.col2, 6);
  EXPECT_NEAR(tx, 0.25, 0.05);
  EXPECT_NEAR(bxx, 0.75, 0.05);
}

TEST(Anchors, InsertAndDeleteMoveObjectsWithTheirCellsAndUndoPutsThemBack) {
  ObjDoc d;
  d.repair();
  // Three columns before 698..699 would push the object past ZZ: refused by name.
  SSObj* edge = d.place("Edge", 0, 698, 0, 699);
  const Rng at{0, SS_LAST_ROW, 2, 0, 2, 0};
  char name[SSOBJ_NAME_MAX + 1] = "";
  EXPECT_EQ(FixInsertGraphicObjects(d.ctx, &at, 1, 3, name, 1), 0);
  EXPECT_STREQ(name, "Edge");
  ssHandleHideDeleteObj(d.ctx, edge, 1);
  // Spanning 690..698: property 0 widens and so fails, property 1 is only marked.
  SSObj* wide = d.place("Wide", 0, 690, 0, 698, 0);
  const Rng inside{0, SS_LAST_ROW, 695, 0, 695, 0};
  EXPECT_EQ(FixInsertGraphicObjects(d.ctx, &inside, 1, 3, name, 1), 0);
  ssObjSetProperty(wide, 1);
  EXPECT_EQ(FixInsertGraphicObjects(d.ctx, &inside, 1, 3, nullptr, 0), 1);
  EXPECT_EQ(wide->rng.col2, 698);
  EXPECT_TRUE(wide->flags[0] & OBJ_F1_RELAYOUT);
  ssHandleHideDeleteObj(d.ctx, wide, 1);
  // Deleting C..E moves G..H to D..E and starts D..H at C.
  SSObj* gh = d.place("GH", 4, 6, 6, 7);
  SSObj* dh = d.place("DH", 4, 3, 6, 7);
  dh->topXOff = 0.5;
  UndoStart(d.ctx, 1);
  Rng cols{0, SS_LAST_ROW, 2, 0, 4, 0};
  ASSERT_EQ(DeleteCols(d.ctx, &cols), 1);
  UndoEnd(d.ctx);
  EXPECT_EQ(gh->rng.col1, 3);
  EXPECT_EQ(gh->rng.col2, 4);
  EXPECT_EQ(dh->rng.col1, 2);
  EXPECT_EQ(dh->topXOff, 0);
  // The object's rectangle followed: it starts where column D (now) starts.
  EXPECT_EQ(gh->x, ssConvertColToLoc(d.ctx, d.view(), 3));
  ASSERT_EQ(Undo(d.ctx), 0);
  EXPECT_EQ(gh->rng.col1, 6);
  EXPECT_EQ(gh->rng.col2, 7);
  EXPECT_EQ(dh->rng.col1, 3);
  EXPECT_EQ(dh->topXOff, 0.5);
  // An insert before them moves both; its undo brings them back.
  UndoStart(d.ctx, 1);
  const Rng before{0, SS_LAST_ROW, 1, 0, 1, 0};
  ASSERT_EQ(InsertCols(d.ctx, &before, 2), 1);
  UndoEnd(d.ctx);
  EXPECT_EQ(gh->rng.col1, 8);
  EXPECT_EQ(dh->rng.col1, 5);
  ASSERT_EQ(Undo(d.ctx), 0);
  EXPECT_EQ(gh->rng.col1, 6);
  EXPECT_EQ(dh->rng.col1, 3);
}

TEST(Stacking, MovesChangeTheOrderOnlyWhereThereIsRoom) {
  ObjDoc d;
  SSObj* a = d.place("A", 0, 0, 0, 0);
  SSObj* b = d.place("B", 0, 0, 0, 0);
  EXPECT_EQ(ssGetObjList(d.ctx, 0)[1], b);   // new objects go on top
  EXPECT_EQ(SSMoveObjForward(d.ctx, b), 0);
  EXPECT_EQ(SSMoveObjBackWard(d.ctx, a), 0);
  EXPECT_EQ(SSMoveObjForward(d.ctx, a), 1);   // two objects: forward is to the front
  EXPECT_EQ(ssGetObjList(d.ctx, 0)[1], a);
  SSObj* c = d.place("C", 0, 0, 0, 0);
  EXPECT_EQ(SSMoveObjToBack(d.ctx, c), 1);
  SSObj** list = ssGetObjList(d.ctx, 0);
  EXPECT_EQ(std::string(list[0]->name) + list[1]->name + list[2]->name, "CBA");
  c->flags[2] |= OBJ_F3_INCOMPLETE;
  EXPECT_EQ(SSMoveObjToFront(d.ctx, c), 0);
  c->flags[2] &= uint8_t(~OBJ_F3_INCOMPLETE);
  for (SSObj* o : {a, b, c}) ssHandleHideDeleteObj(d.ctx, o, 1);
  EXPECT_EQ(ssGetNumObjs(d.ctx, 0), 0);
  EXPECT_EQ(ssGetObjList(d.ctx, 0), nullptr);
}

TEST(Names, NewNamesPropertyLettersAndKindTexts) {
  ObjDoc d;
  char name[SSOBJ_NAME_MAX + 1];
  const char* expected[] = {"Chart", "Chart1", "Chart2"};
  for (const char* e : expected) {
    ASSERT_EQ(SSGenObjName(d.ctx, SSOBJ_CHART, name), 1);
    EXPECT_STREQ(name, e);
    SSCreateObj(d.ctx, name, SSOBJ_CHART, nullptr, 0, 0);
  }
  SSObj* o = SSCreateObj(d.ctx, std::string(1500, 'n').c_str(), SSOBJ_GRAPHICS, nullptr, 0, 0);
  EXPECT_EQ(std::string(o->name).size(), 1024u);
  o->flags[0] |= OBJ_F1_HIDDEN;
  char letters[8];
  SSCvtPropertiesToStr(o, letters);
  EXPECT_STREQ(letters, "MPH");
  struct {
    const char* text;
    int kind;
  } kinds[] = {{"Chart", 2}, {"Charts", 0}, {"Graphics", 1}, {"Audio", 8}, {"Button", 16}, {"Equation", 0}, {"HTML", 0}};
  for (const auto& k : kinds) EXPECT_EQ(SSCvtStrToObjType(k.text), k.kind) << k.text;
  char path[1100];
  ASSERT_EQ(SSGenObjTempFile(d.ctx, SSOBJ_EQUATION, path, sizeof path), 1);
  EXPECT_NE(std::string(path).find(".kw"), std::string::npos);
  std::remove(path);
}

TEST(HitTest, EdgeBandsWindowListAndRectangles) {
  ObjDoc d;
  const SSRect r{10, 10, 40, 40};
  struct {
    int x, y, on;
  } cases[] = {
      {20, 13, 1}, {20, 14, 0}, {12, 14, 1}, {13, 20, 1}, {14, 20, 0}, {47, 20, 1}, {46, 20, 0},
      {20, 47, 1}, {20, 46, 0}, {51, 11, 0}, {10, 50, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPointOnRectEdge(c.x, c.y, r), c.on) << c.x << "," << c.y;
  SSRect out{};
  ASSERT_EQ(RectsIntersect(SSRect{0, 0, 10, 10}, SSRect{0, 0, 10, 10}, &out), 1);
  EXPECT_EQ(out.width, 11);
  EXPECT_EQ(out.height, 11);
  EXPECT_EQ(RectsIntersect(SSRect{0, 0, 10, 10}, SSRect{10, 0, 5, 5}, &out), 0);
  const SSRect u = UnionOfRects(SSRect{0, 0, 10, 10}, SSRect{20, 5, 10, 10});
  EXPECT_EQ(u.x, 0);
  EXPECT_EQ(u.width, 30);
  EXPECT_EQ(u.height, 15);
  SSObj* a = d.place("Lower", 0, 0, 0, 0);
  SSObj* b = d.place("Upper", 0, 0, 0, 0);
  a->width = a->height = b->width = b->height = 10;
  ASSERT_EQ(ObjectsIntersect(a, b, &out), 1);
  EXPECT_EQ(out.width, 10);
  EXPECT_EQ(IsGraphicObjOnTop(d.ctx, a), 0);
  EXPECT_EQ(IsGraphicObjOnTop(d.ctx, b), 1);
  SSWin* w = d.ctx->curWin;
  w->workRect[0] = 5;
  w->workRect[1] = 5;
  w->workRect[2] = 500;
  w->workRect[3] = 500;
  const SSRect clipped = SSClipRectToWin(d.ctx, SSRect{0, 20, 30, 10});
  EXPECT_EQ(clipped.x, 5);
  EXPECT_EQ(clipped.width, 25);
  SSHotSpot hot{-1, -1, -1};
  EXPECT_EQ(IsGraphicObjHotSpot(d.ctx, &hot, 30, 30), 0);
  EXPECT_EQ(hot.kind, -1);   // nothing hit leaves the result alone
  ssAddObjToWin(d.ctx, w, "Lower", SSRect{20, 20, 50, 50}, 0);
  ssAddObjToWin(d.ctx, w, "Upper", SSRect{40, 40, 50, 50}, 1);
  ASSERT_EQ(IsGraphicObjHotSpot(d.ctx, &hot, 45, 45), 1);
  EXPECT_EQ(d.ctx->hotObj, b);   // the later entry lies above
  EXPECT_EQ(hot.kind, 3);
  a->hyperlink = 7;
  ASSERT_EQ(IsGraphicObjHotSpot(d.ctx, &hot, 25, 25), 1);
  EXPECT_EQ(d.ctx->hotObj, a);
  EXPECT_EQ(hot.kind, 5);
  ssTrimWinObjs(d.ctx, w, 0);
}

}  // namespace

namespace {

TEST(Zoom, TheCornerButtonGoesTo120AndBackAndObjectsFollow) {
  ObjDoc d;
  SSObj* o = d.place("Pic", 4, 2, 8, 5);
  const int32_t width100 = o->width;
  struct {
    int before, after, changed;
  } steps[] = {{100, 120, 1}, {120, 100, 1}};
  for (const auto& s : steps) {
    EXPECT_EQ(d.ctx->doc->zoom, s.before);
    EXPECT_EQ(SSZoomCornerButton(d.ctx), s.changed);
    EXPECT_EQ(d.ctx->doc->zoom, s.after);
    if (s.after == 120) {
      EXPECT_GT(o->width, width100);
    }
  }
  EXPECT_EQ(o->width, width100);
  // Already at 120: the toggle turns on and nothing else changes; a kept zoom out
  // of range is not restored.
  d.ctx->doc->zoom = 120;
  EXPECT_EQ(SSZoomCornerButton(d.ctx), 0);
  EXPECT_EQ(d.ctx->zoomToggle, 1);
  d.ctx->savedZoom = 700;
  EXPECT_EQ(SSZoomCornerButton(d.ctx), 0);
  EXPECT_EQ(d.ctx->doc->zoom, 120);
}

}  // namespace

namespace {

TEST(Anchors, InsertedRowsPushTheObjectsBelowThemDown) {
  ObjDoc d;
  SSObj* o = d.place("Low", 20, 1, 24, 3);
  const int32_t y = o->y;
  const int32_t height = o->height;
  const Rng at{5, 5, 0, 0, SS_LAST_COL, 0};
  ASSERT_EQ(InsertRows(d.ctx, &at, 2), 1);
  EXPECT_EQ(o->rng.row1, 22);
  EXPECT_EQ(o->y, y + 2 * ssGetSplRowHeight(d.ctx, d.view(), 5));
  EXPECT_EQ(o->height, height);   // moved, not resized
  EXPECT_EQ(ssConvertRowToLoc(d.ctx, d.view(), 22), d.rowsBefore(22));
}

}  // namespace

namespace {

// The paint requests an application receives.
struct Painted {
  std::string name;
  size_t drawableSize = 0;
  std::vector<unsigned char> data;
};
std::vector<Painted> gPainted;
int recordPaint(const char* name, uintptr_t* result, uintptr_t args) {
  Painted p;
  p.name = name;
  if (KvArraySize(args) == 3) {
    p.drawableSize = size_t(KvBinarySize(KvArrayElement(args, 0)));
    const KelData data = KvArrayElement(args, 2);
    p.data.assign(KvBinaryBytesPtr(data), KvBinaryBytesPtr(data) + KvBinarySize(data));
  }
  gPainted.push_back(p);
  if (result) *result = 0;
  return 0;
}

int32_t at32(const std::vector<unsigned char>& d, size_t offset) {
  int32_t v;
  std::memcpy(&v, d.data() + offset, 4);
  return v;
}

TEST(Drawing, PaintRequestsCarryTheInsetDataByteForByte) {
  ObjDoc d;
  SSObj* pic = d.place("Pic", 0, 0, 2, 2);
  pic->instanceId = 5;
  pic->srcWidth = 1000;
  pic->dstWidth = 2000;
  pic->srcHeight = pic->dstHeight = 500;
  ssObjSetClipMode(pic, 1);
  pic->flags[3] |= OBJ_F4_LINKED;
  double fx, fy;
  ssInsetScaleFactors(d.ctx, pic, &fx, &fy);
  EXPECT_EQ(fx, 2);
  SSObj* chart = d.place("Chart", 0, 0, 2, 2);
  chart->type = SSOBJ_CHART;
  chart->srcWidth = 1000;
  chart->dstWidth = 2000;
  chart->srcHeight = 500;
  ssInsetScaleFactors(d.ctx, chart, &fx, &fy);
  // A chart fills the object the window lays out.
  EXPECT_DOUBLE_EQ(fx, double(SSxpixtomil(d.ctx, chart->width)) / 1000);
  EXPECT_DOUBLE_EQ(fy, double(SSypixtomil(d.ctx, chart->height)) / 500);
  SSWin* w = d.ctx->curWin;
  w->workRect[2] = w->workRect[3] = 1000;
  ssAddObjToWin(d.ctx, w, "Pic", SSRect{10, 10, 96, 48}, 0);
  gPainted.clear();
  const KelInterpreter before = KelSetInterpreter(recordPaint);
  ASSERT_EQ(SSDrawGraphicObj(d.ctx, pic, nullptr), 1);
  KelSetInterpreter(before);
  ASSERT_EQ(gPainted.size(), 1u);
  const Painted& p = gPainted[0];
  EXPECT_EQ(p.name, "paint_inset_object$");
  EXPECT_EQ(p.drawableSize, sizeof(void*));
  ASSERT_EQ(p.data.size(), size_t(INSET_DATA_SIZE));
  EXPECT_EQ(p.data[0], 0xF7);
  EXPECT_EQ(p.data[1], 0x8F);
  EXPECT_EQ(p.data[5] >> 6, 2);   // a linked object's border on screen
  EXPECT_EQ(p.data[4] >> 6, 1);   // clip mode 1
  EXPECT_EQ(at32(p.data, 1080), 2000);   // twice the source width, times 1000
  EXPECT_EQ(at32(p.data, 1056), SSxpixtomil(d.ctx, 96));
  // In print the same object is framed with style 1.
  InsetPaint print;
  print.print = true;
  unsigned char data[INSET_DATA_SIZE];
  ssMakeInsetInfo(pic, print, data);
  EXPECT_EQ(data[5] >> 6, 1);
  EXPECT_EQ(data[5] & 0x20, 0);
  ssTrimWinObjs(d.ctx, w, 0);
}

TEST(Drawing, DamageRunsUpTheStackAndTwiceDamagedObjectsAreRepaintedWhole) {
  ObjDoc d;
  SSObj* base = d.place("Base", 0, 0, 0, 0);
  SSObj* mid = d.place("Mid", 0, 0, 0, 0);
  SSObj* top = d.place("Top", 0, 0, 0, 0);
  SSObj* apart = d.place("Apart", 0, 0, 0, 0);
  SSWin* w = d.ctx->curWin;
  ssAddObjToWin(d.ctx, w, "Base", SSRect{0, 0, 50, 50}, 0);
  ssAddObjToWin(d.ctx, w, "Mid", SSRect{40, 40, 50, 50}, 1);
  ssAddObjToWin(d.ctx, w, "Top", SSRect{80, 80, 50, 50}, 2);
  ssAddObjToWin(d.ctx, w, "Apart", SSRect{400, 400, 10, 10}, 3);
  for (SSObj* o : {base, mid, top, apart}) o->flags[3] &= uint8_t(~OBJ_F4_REDRAW);
  ssTagDamagedObjects(d.ctx, base, -1);
  EXPECT_TRUE(mid->damaged);
  EXPECT_TRUE(top->damaged);   // through Mid, which Base touched
  EXPECT_FALSE(apart->damaged);
  EXPECT_EQ(mid->damageRect[0], 40);
  // Touched a second time: the damage becomes the object's whole rectangle.
  ssSetObjectDamagedRect(d.ctx, mid, SSRect{85, 85, 2, 2});
  EXPECT_EQ(mid->damageRect[0], 40);
  EXPECT_EQ(mid->damageRect[2], 50);
  ssTrimWinObjs(d.ctx, w, 0);
}

}  // namespace

namespace {

struct DragDoc : ObjDoc {
  SSObj* obj;
  DragDoc() {
    ctx->curWin->workRect[2] = ctx->curWin->workRect[3] = 2000;
    obj = place("Box", 4, 2, 8, 4);
    SSFormatGrObjs(ctx);
    SSSelectObj(ctx, obj);
  }
  ~DragDoc() { ssTrimWinObjs(ctx, ctx->curWin, 0); }
  SSRect shown() { return *ssGetObjRectFromWinList(ctx, obj); }
};

TEST(Dragging, HandlesFlipAcrossTheFixedCornerAndNeverGoNegative) {
  DragDoc d;
  const SSRect r = d.shown();
  ASSERT_GT(r.width, 10);
  const int right = r.x + r.width - 1, bottom = r.y + r.height - 1;
  for (int i = 0; i < 4; ++i) d.obj->dragRect[i] = (&r.x)[i];
  struct {
    int16_t start;
    int x, y;
    int16_t after;
    SSRect rect;
  } cases[] = {
      {DRAG_TL, r.x + 2, r.y + 3, DRAG_TL, {r.x + 2, r.y + 3, right - r.x - 1, bottom - r.y - 2}},
      {DRAG_TL, right + 10, r.y, DRAG_TR, {right, r.y, 11, bottom - r.y + 1}},
      {DRAG_TL, right + 10, bottom + 5, DRAG_BR, {right, bottom, 11, 6}},
      {DRAG_TL, right, bottom, DRAG_TL, {right, bottom, 1, 1}},
      {DRAG_BR, r.x - 4, bottom, DRAG_BL, {r.x - 4, r.y, 5, r.height}},
      {DRAG_T, r.x + 5, bottom + 3, DRAG_B, {r.x, bottom, r.width, 4}},
      {DRAG_L, right + 1, r.y + 5, DRAG_R, {right, r.y, 2, r.height}},
  };
  for (const auto& c : cases) {
    int16_t state = c.start;
    const SSRect got = getNewObjRect(d.ctx, c.x, c.y, &state, d.obj, 0, 0);
    EXPECT_EQ(state, c.after) << c.start << " to " << c.x << "," << c.y;
    EXPECT_GT(got.width, 0);
    EXPECT_GT(got.height, 0);
    EXPECT_EQ(got.x, c.rect.x) << c.start;
    EXPECT_EQ(got.width, c.rect.width) << c.start;
  }
  // The pointer on the top-left handle picks it; a thin object only moves.
  EXPECT_EQ(SSPointerShapeForObj(d.ctx, d.obj, r.x + 2, r.y + 2), 8);
  EXPECT_EQ(ssObjDrag().state, DRAG_TL);
  EXPECT_EQ(SSPointerShapeForObj(d.ctx, d.obj, r.x + r.width / 2, r.y + r.height / 2), 6);
  EXPECT_EQ(ssObjDrag().state, DRAG_MOVE);
  ssObjDrag().state = DRAG_IDLE;
}

TEST(Dragging, AMoveGoesByWholePixelsLockedObjectsStayAndTwoSelectedRefuse) {
  DragDoc d;
  const SSRect r = d.shown();
  const int32_t x = d.obj->x;
  ssObjDrag().state = DRAG_MOVE;
  SSStartDragging(d.ctx, d.obj, r.x + 5, r.y + 5);
  SSMoveDragging(d.ctx, d.obj, r.x + 5 + 37, r.y + 5);
  EXPECT_EQ(d.obj->dragRect[0], r.x + 37);
  EXPECT_NE(SSEndDragging(d.ctx, d.obj, r.x + 42, r.y + 5), 0);
  EXPECT_EQ(d.obj->x, x + 37);
  int32_t ax, ay;   // the anchor followed the rectangle
  ssObjGetXYIn(d.ctx, d.view(), d.obj, &ax, &ay);
  EXPECT_EQ(ax, d.obj->x);
  // Locked: nothing starts, nothing moves.
  d.obj->flags[0] |= OBJ_F1_LOCKED;
  const int32_t lockedX = d.obj->x;
  ssObjDrag().state = DRAG_MOVE;
  SSStartDragging(d.ctx, d.obj, r.x, r.y);
  SSMoveDragging(d.ctx, d.obj, r.x + 50, r.y);
  EXPECT_EQ(SSEndDragging(d.ctx, d.obj, r.x + 50, r.y), 0);
  EXPECT_EQ(d.obj->x, lockedX);
  d.obj->flags[0] &= uint8_t(~OBJ_F1_LOCKED);
  // Two selected: a move is refused with its message.
  SSObj* other = d.place("Other", 20, 2, 22, 4);
  SSSelectObj(d.ctx, other);
  ssObjDrag().state = DRAG_MOVE;
  SSStartDragging(d.ctx, d.obj, d.shown().x, d.shown().y);
  const int32_t before = d.obj->dragRect[0];
  SSMoveDragging(d.ctx, d.obj, d.shown().x + 30, d.shown().y);
  EXPECT_EQ(d.obj->dragRect[0], before);
  EXPECT_STREQ(d.ctx->structStrs[SSSTR_MESSAGE], "Cannot move multiple objects");
  ssObjDrag().state = DRAG_IDLE;
  EXPECT_EQ(ssObjsStatusText(d.ctx), "Selected Object(s): Box, Other");
}

TEST(Dragging, TheStatusLineStopsBeforeANameThatWouldPass1024Characters) {
  ObjDoc d;
  for (char c : {'a', 'b'}) SSSelectObj(d.ctx, d.place(std::string(600, c).c_str(), 0, 0, 0, 0));
  EXPECT_EQ(ssObjsStatusText(d.ctx), "Selected Object(s): " + std::string(600, 'a'));
}

// The owning application of the document-changed test: each instance gets the next
// number, a document measures as the size the test sets, and the calls are kept.
std::vector<std::string> gAppCalls;
int gNextInstance = 40;
int32_t gMeasured[2] = {2000, 1000};
int changedApp(const char* name, uintptr_t* result, uintptr_t) {
  const std::string n = name;
  gAppCalls.push_back(n);
  if (n == "ss_insert_inset$") {
    // [filter macro, macro, application type, descriptor [type, instance]]
    KelData info = KvAddDataToArray(KvMakeArray(2), 1, KvMakeIntData(++gNextInstance));
    *result = KvAddDataToArray(KvMakeArray(4), 3, info);
  } else if (n == "measure_inset_object$") {
    // [units (mils), [width, height]]
    KelData units = KvAddDataToArray(KvMakeArray(1), 0, KvMakeIntData(1000));
    KelData size = KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, KvMakeIntData(gMeasured[0])), 1,
                                    KvMakeIntData(gMeasured[1]));
    *result = KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, units), 1, size);
  } else if (n != "ss_ins_read_file$" && n != "destroy_graphic$") {
    return KEL_NO_SUCH_FUNCTION;
  }
  return 0;
}

// An object without a descriptor of its own is measured through one made for it:
// its instance, and the graphics application for a document made new for it.
TEST(ChangedDocuments, AnObjectWithoutItsDescriptorIsMeasuredByItsInstance) {
  ObjDoc d;
  static KelData asked = KV_NULL;
  const KelInterpreter before = KelSetInterpreter([](const char* name, uintptr_t* result, uintptr_t args) {
    if (std::string(name) != "measure_inset_object$") return KEL_NO_SUCH_FUNCTION;
    KvFreeData(asked);
    asked = KvCopyData(KvArrayElement(KelData(args), 0));
    KelData units = KvAddDataToArray(KvMakeArray(1), 0, KvMakeIntData(1000));
    KelData size = KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, KvMakeIntData(500)), 1, KvMakeIntData(250));
    *result = KvAddDataToArray(KvAddDataToArray(KvMakeArray(2), 0, units), 1, size);
    return 0;
  });
  SSObj* o = d.place("Made", 1, 1, 3, 3);
  o->appType = 1;
  o->instanceId = 9;
  const struct {
    bool newDoc;
    int app;
  } cases[] = {{false, 1}, {true, 2}};
  for (const auto& c : cases) {
    ssObjSetFlag(o, 3, OBJ_F4_NEW_DOC, c.newDoc);
    ASSERT_EQ(ssMeasureInsetSize(d.ctx, o), 1);
    ASSERT_TRUE(KvIsArray(asked));
    EXPECT_EQ(KvIntFromArray(asked, 0), c.app) << c.newDoc;
    EXPECT_EQ(KvIntFromArray(asked, 1), 9) << "the object's instance";
    EXPECT_EQ(o->srcWidth, 500);
  }
  KvFreeData(asked);
  asked = KV_NULL;
  o->instanceId = -1;
  KelSetInterpreter(before);
}

// Another task changed an object's document: an object made from a new document gets
// a new instance of the file and, like a chart, is measured again and sized from it
// in place; an ordinary object is only read again, at its size.
TEST(ChangedDocuments, NewDocumentsGetAnInstanceAndAreMeasuredAgainInPlace) {
  ObjDoc d;
  const KelInterpreter before = KelSetInterpreter(changedApp);
  SSObj* fresh = d.place("Fresh", 1, 1, 3, 3);
  SSObj* plain = d.place("Plain", 6, 1, 8, 3);
  fresh->path = ssObjStrCopy(d.ctx, "/tmp/fresh.gr");
  plain->path = ssObjStrCopy(d.ctx, "/tmp/plain.gr");
  fresh->instanceId = 7;
  plain->instanceId = 8;
  fresh->flags[3] |= OBJ_F4_NEW_DOC;
  fresh->flags[1] |= OBJ_F2_OLD_REV;
  const int32_t x = fresh->x, y = fresh->y, plainWidth = plain->width;
  gMeasured[0] = 3000;
  gMeasured[1] = 1500;
  gAppCalls.clear();
  ASSERT_EQ(SSHandleACDocMod(d.ctx, "/tmp/fresh.gr"), 1);
  EXPECT_EQ(gAppCalls, (std::vector<std::string>{"destroy_graphic$", "ss_insert_inset$", "ss_ins_read_file$",
                                                 "measure_inset_object$"}));
  EXPECT_EQ(fresh->instanceId, gNextInstance);
  EXPECT_FALSE(fresh->flags[3] & OBJ_F4_NEW_DOC);
  EXPECT_FALSE(fresh->flags[1] & OBJ_F2_OLD_REV);
  EXPECT_EQ(fresh->srcWidth, 3000);
  EXPECT_EQ(fresh->x, x);
  EXPECT_EQ(fresh->y, y);
  EXPECT_EQ(fresh->width, SSxmiltopix(d.ctx, 3000));
  EXPECT_EQ(fresh->height, SSymiltopix(d.ctx, 1500));
  EXPECT_TRUE(fresh->flags[3] & OBJ_F4_REDRAW);
  // The anchor follows the new size: the rectangle of the anchor is the object's.
  const SSRect r = ssGetObjDocPos(d.ctx, d.view(), &fresh->rng, fresh->topXOff, fresh->topYOff, fresh->botXOff,
                                  fresh->botYOff);
  EXPECT_NEAR(r.width, fresh->width, 1);
  EXPECT_NEAR(r.height, fresh->height, 1);
  // A second change: no longer new, no new instance, measured no more.
  gAppCalls.clear();
  ASSERT_EQ(SSHandleACDocMod(d.ctx, "/tmp/fresh.gr"), 1);
  EXPECT_EQ(gAppCalls, (std::vector<std::string>{"ss_ins_read_file$"}));
  gAppCalls.clear();
  ASSERT_EQ(SSHandleACDocMod(d.ctx, "/tmp/plain.gr"), 1);
  EXPECT_EQ(gAppCalls, (std::vector<std::string>{"ss_ins_read_file$"}));
  EXPECT_EQ(plain->instanceId, 8);
  EXPECT_EQ(plain->width, plainWidth);
  // An instance the application cannot make again: the object is left as it is.
  KelSetInterpreter([](const char* name, uintptr_t*, uintptr_t) {
    return std::string(name) == "destroy_graphic$" ? 0 : KEL_NO_SUCH_FUNCTION;
  });
  plain->flags[3] |= OBJ_F4_NEW_DOC;
  ASSERT_EQ(SSHandleACDocMod(d.ctx, "/tmp/plain.gr"), 1);
  EXPECT_EQ(plain->instanceId, -1);
  EXPECT_EQ(plain->width, plainWidth);
  KelSetInterpreter(before);
}

// An object's instance goes back to the application that made it: a document made
// new for the object is a graphic whatever the object's kind, audio and the other
// applications' documents keep theirs, a text button has none to give back.
TEST(Instances, EachKindIsDestroyedByItsOwnApplication) {
  ObjDoc d;
  const KelInterpreter before = KelSetInterpreter([](const char* name, uintptr_t*, uintptr_t) {
    gAppCalls.push_back(name);
    return 0;
  });
  const struct {
    uint32_t kind;
    bool newDoc;
    int buttonKind;
    const char* call;  // "" none
    int32_t after;
  } cases[] = {
      {SSOBJ_GRAPHICS, false, 0, "destroy_graphic$", -1}, {SSOBJ_CHART, false, 0, "destroy_graphic$", -1},
      {SSOBJ_DEDIR, false, 0, "wp_destory_instance$", -1}, {SSOBJ_HTML, false, 0, "wp_destory_instance$", -1},
      {SSOBJ_SHEET, false, 0, "ssx_destroy$", -1},          {SSOBJ_BUILDER, false, 0, "destroy_builder@", -1},
      {SSOBJ_AUDIO, false, 0, "", 9},                       {SSOBJ_BUILDER2, false, 0, "", 9},
      {SSOBJ_AUDIO, true, 0, "destroy_graphic$", -1},      {SSOBJ_BUILDER2, true, 0, "destroy_graphic$", -1},
      {SSOBJ_BUTTON, false, 0, "", -1},                     {SSOBJ_BUTTON, false, 1, "destroy_graphic$", -1},
  };
  for (const auto& c : cases) {
    SSObj* o = d.place("Owned", 1, 1, 2, 2);
    o->type = c.kind;
    ssObjSetButtonKind(o, c.buttonKind);
    ssObjSetFlag(o, 3, OBJ_F4_NEW_DOC, c.newDoc);
    o->instanceId = 9;
    gAppCalls.clear();
    ssDestroyInsetObj(d.ctx, o);
    const std::vector<std::string> want = *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
    EXPECT_EQ(gAppCalls, want) << c.kind << " new " << c.newDoc;
    EXPECT_EQ(o->instanceId, c.after) << c.kind << " new " << c.newDoc;
    o->instanceId = -1;
    ssHandleHideDeleteObj(d.ctx, o, 1);
  }
  KelSetInterpreter(before);
}

// A builder form hears of its container as a 16-byte record of its anchor: rows in 32
// bits, then first column, sheet, last column and sheet in 16, little-endian; other
// kinds and forms without an instance send nothing.
std::vector<std::string> gBuilderRecords;
TEST(Instances, ABuilderFormIsToldItsContainerRange) {
  ObjDoc d;
  const KelInterpreter before = KelSetInterpreter([](const char* name, uintptr_t*, uintptr_t args) {
    const KelData a = KelData(args);
    if (std::string(name) == "bldrSetContainerInfo" && KvIsArray(a) && KvArraySize(a) == 3 &&
        KvIntFromArray(a, 0) == 12 && KvIntFromArray(a, 1) == 3 && KvIsBinary(KvArrayElement(a, 2))) {
      const KelData r = KvArrayElement(a, 2);
      gBuilderRecords.emplace_back(reinterpret_cast<const char*>(KvBinaryBytesPtr(r)), size_t(KvBinarySize(r)));
    }
    return 0;
  });
  SSObj* form = d.place("Form", 30000, 2, 30002, 5);
  form->type = SSOBJ_BUILDER;
  form->instanceId = 12;
  SSObj* picture = d.place("Picture", 1, 1, 2, 2);
  picture->instanceId = 12;
  gBuilderRecords.clear();
  ssSetBuilderContainerContext(d.ctx, picture);
  ssSetBuilderContainerContext(d.ctx, form);
  form->instanceId = -1;
  ssSetBuilderContainerContext(d.ctx, form);
  ASSERT_EQ(gBuilderRecords.size(), 1u);
  const unsigned char want[16] = {0x30, 0x75, 0, 0, 0x32, 0x75, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0};
  EXPECT_EQ(gBuilderRecords[0], std::string(reinterpret_cast<const char*>(want), 16));
  picture->instanceId = -1;
  KelSetInterpreter(before);
}

// The task editing an object's document ended: an embedded document's working copy
// is deleted and forgotten, a linked document stays; both get their own lock back.
TEST(ChangedDocuments, TheEndedTaskTakesAnEmbeddedWorkingCopyWithIt) {
  ObjDoc d;
  char dir[] = "/tmp/ssobjtermXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string copy = std::string(dir) + "/copy.gr", linked = std::string(dir) + "/linked.gr";
  for (const std::string& f : {copy, linked}) std::fclose(std::fopen(f.c_str(), "w"));
  SSObj* embedded = d.place("Embedded", 1, 1, 2, 2);
  SSObj* link = d.place("Link", 4, 1, 5, 2);
  embedded->path = ssObjStrCopy(d.ctx, copy.c_str());
  link->path = ssObjStrCopy(d.ctx, linked.c_str());
  link->flags[3] |= OBJ_F4_LINKED;
  for (SSObj* o : {embedded, link}) {
    o->openTask = 3;
    o->flags[0] |= OBJ_F1_LOCKED;
  }
  ASSERT_EQ(SSHandleACTerm(d.ctx, copy.c_str()), 1);
  EXPECT_EQ(embedded->path, nullptr);
  EXPECT_NE(access(copy.c_str(), F_OK), 0);
  EXPECT_EQ(embedded->openTask, 0);
  EXPECT_FALSE(embedded->flags[0] & OBJ_F1_LOCKED);
  ASSERT_EQ(SSHandleACTerm(d.ctx, linked.c_str()), 1);
  EXPECT_STREQ(link->path, linked.c_str());
  EXPECT_EQ(access(linked.c_str(), F_OK), 0);
  EXPECT_EQ(link->openTask, 0);
  std::remove(linked.c_str());
  rmdir(dir);
}

}  // namespace
