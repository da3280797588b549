// Placed objects in a real window on the test's X server: what the window paints of
// them (read back from the server), their handles drawn by inversion, moves and
// resizes made with the pointer strokes, buttons that run their macro, and the
// selected range dragged by its border to move or copy its cells.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "docpos.h"
#include "evalsheet.h"
#include "startnotes.h"
#include "kvgc.h"
#include "kvbuiltins.h"
#include "kvregistry.h"
#include "kvcallmod.h"
#include "kvshlib.h"
#include "ssinsets.h"
#include "ssregions.h"
#include "ssunits.h"
#include "marks.h"
#include "objdrag.h"
#include "objgeom.h"
#include "objlist.h"
#include "ssdragmode.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssmacro.h"
#include "ssobj.h"
#include "objdraw.h"
#include "ssobjwin.h"
#include "ssrngdrag.h"
#include "ssstroke.h"
#include "sheetstore.h"
#include "undo.h"
#include "entrysvc.h"
#include "formatrange.h"
#include "uisvc.h"
#include "ssedline.h"
#include "celltimers.h"
#include "kvtaskmem.h"
#include "kvtasks.h"
#include "shared.h"
#include "sshint.h"
#include "ssloop.h"
#include "kvfontsetup.h"
#include "ssobjtext.h"
#include "suitedirs.h"
#include "structure.h"
#include "worktask.h"

namespace {

// A window with one object anchored from B2 (a tenth into it) to D5, its picture
// read back from the X server.
struct ObjWindow {
  EvalSheet s;
  SSX* ctx = s.ctx;
  ObjWindow() {
    if (mkwindow(ctx, 3, "", 0) != 1) return;
    // Wholly on the screen, so that the server gives back every pixel.
    gtk_window_move(GTK_WINDOW(ssFrame(ctx)->shell), 40, 40);
    for (int i = 0; i < 20; ++i) {
      while (gtk_events_pending()) gtk_main_iteration();
      g_usleep(10000);
    }
  }
  ~ObjWindow() {
    SSRemoveWindow(ctx);
    ssForgetGridView(ctx);
  }
  SSObj* place(const char* name, uint32_t kind, int row1, int col1, int row2, int col2) {
    SSObj* o = SSCreateObj(ctx, name, kind, nullptr, 0, 0);
    o->rng = Rng{row1, row2, int16_t(col1), 0, int16_t(col2), 0};
    o->topXOff = o->topYOff = 0.1;
    o->botXOff = o->botYOff = 0.6;
    const uint32_t view = ctx->curWin->view;
    ssUpdateRowColDocPosition(ctx, view);
    const SSRect r = ssGetObjDocPos(ctx, view, &o->rng, 0.1, 0.1, 0.6, 0.6);
    o->x = r.x, o->y = r.y, o->width = r.width, o->height = r.height;
    ssObjAddDocPosToAllViews(ctx, o, view, r.x, r.y, r.width, r.height);
    return o;
  }
  void paint() {
    SSInvalidateLayout(ctx);
    PaintAll(ctx);
    gdk_flush();
  }
  SSRect shown(const SSObj* o) {
    const SSRect* r = ssGetObjRectFromWinList(ctx, o);
    return r ? *r : SSRect{-1, -1, 0, 0};
  }
  std::vector<unsigned long> pixels() {
    gdk_flush();
    const SSGridView& g = ssGridView(ctx);
    // The top-level window's pixels where the work area lies in it.
    SSFrame* f = ssFrame(ctx);
    int wx = 0, wy = 0;
    gtk_widget_translate_coordinates(f->work, f->shell, 0, 0, &wx, &wy);
    GdkImage* im = gdk_drawable_get_image(f->shell->window, wx, wy, g.workWidth, g.workHeight);
    std::vector<unsigned long> out;
    width = g.workWidth;
    for (int y = 0; y < g.workHeight; ++y)
      for (int x = 0; x < g.workWidth; ++x) out.push_back(gdk_image_get_pixel(im, x, y));
    g_object_unref(im);
    return out;
  }
  unsigned long at(int x, int y) { return pixels()[size_t(y * width + x)]; }
  // The work area as a PNG in the folder KV_SHOT_DIR names, to be looked at.
  void shot(const std::string& name) {
    const char* dir = std::getenv("KV_SHOT_DIR");
    if (!dir) return;
    const std::vector<unsigned long> p = pixels();
    const int h = int(p.size()) / std::max(width, 1);
    const std::string pnm = std::string(dir) + "/" + name + ".pnm";
    if (FILE* f = std::fopen(pnm.c_str(), "wb")) {
      std::fprintf(f, "P6\n%d %d\n255\n", width, h);
      for (unsigned long px : p) {
        const unsigned char rgb[3] = {uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)};
        std::fwrite(rgb, 1, 3, f);
      }
      std::fclose(f);
      std::system(("pnmtopng < " + pnm + " > " + std::string(dir) + "/" + name + ".png 2>/dev/null").c_str());
    }
  }
  void drag(int x0, int y0, int x1, int y1, int state = 0) {
    ssStrokePress(ctx, x0, y0, state, 1);
    ssStrokeMotion(ctx, (x0 + x1) / 2, (y0 + y1) / 2, state | GDK_BUTTON1_MASK);
    ssStrokeMotion(ctx, x1, y1, state | GDK_BUTTON1_MASK);
    ssStrokeRelease(ctx, x1, y1, state | GDK_BUTTON1_MASK, 1);
    SSUpdateDisplay(ctx);
    gdk_flush();
  }
  int width = 0;
};

}  // namespace

// An object without a picture of its own is an empty white frame over the cells; its
// handles are inverted squares, drawn once however often the object is selected
// and gone when drawn again; a drag moves it by whole pixels and repaints the cells
// it left; a locked object stays, and two selected objects are not moved.
TEST(ObjectWindow, FramesHandlesAndMoves) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  w.s.put("C3", "XXXXXXXXXXXX");  // text the object covers
  w.ctx->curWin->openCell = EvalSheet::at("A12");
  SSObj* o = w.place("Frame", SSOBJ_GRAPHICS, 1, 1, 4, 3);
  w.paint();
  w.shot("objframe");
  const SSRect r = w.shown(o);
  ASSERT_GT(r.width, 20);
  ASSERT_GT(r.height, 20);
  const unsigned long black = KvBlackPixel(), white = KvWhitePixel();
  // The frame's edge is black, its inside white over the text of C3.
  EXPECT_EQ(w.at(r.x, r.y + r.height / 2), black);
  EXPECT_EQ(w.at(r.x + r.width - 1, r.y + r.height / 2), black);
  {
    const std::vector<unsigned long> p = w.pixels();
    int ink = 0;
    for (int y = r.y + 1; y < r.y + r.height - 1; ++y)
      for (int x = r.x + 1; x < r.x + r.width - 1; ++x) ink += p[size_t(y * w.width + x)] != white;
    EXPECT_EQ(ink, 0) << "the object lies over the cell's text";
  }

  // Handles: inverted squares at the corners and the middles of the sides.
  const std::vector<unsigned long> plain = w.pixels();
  SSSelectObj(w.ctx, o);
  const std::vector<unsigned long> marked = w.pixels();
  EXPECT_NE(marked[size_t((r.y - 2) * w.width + r.x - 2)], plain[size_t((r.y - 2) * w.width + r.x - 2)]);
  EXPECT_NE(marked[size_t((r.y + r.height / 2) * w.width + r.x + r.width + 1)],
            plain[size_t((r.y + r.height / 2) * w.width + r.x + r.width + 1)]);
  EXPECT_EQ(ssObjMarked(w.ctx, o), 1);
  SSSelectObj(w.ctx, o);
  EXPECT_EQ(w.pixels(), marked) << "selected again: drawn once";
  ssHandlePainterHook(w.ctx, o, r);
  EXPECT_EQ(w.pixels(), plain) << "drawn again: gone";
  ssHandlePainterHook(w.ctx, o, r);
  EXPECT_EQ(w.pixels(), marked);
  w.paint();
  EXPECT_EQ(w.pixels(), marked) << "a whole repaint draws the handles of the selected object";

  // A move by 37 and 11 pixels.
  const int32_t docX = o->x, docY = o->y;
  w.drag(r.x + 10, r.y + 10, r.x + 47, r.y + 21);
  w.shot("objmoved");
  const SSRect moved = w.shown(o);
  EXPECT_EQ(moved.x, r.x + 37);
  EXPECT_EQ(moved.y, r.y + 11);
  EXPECT_EQ(moved.width, r.width);
  EXPECT_EQ(moved.height, r.height);
  EXPECT_EQ(o->x, docX + 37);
  EXPECT_EQ(o->y, docY + 11);
  EXPECT_EQ(w.at(moved.x, moved.y + moved.height / 4), black);
  EXPECT_EQ(w.at(r.x, r.y + 2), white) << "the old left edge is repainted";
  EXPECT_TRUE(o->flags[3] & OBJ_F4_SELECTED);
  // The anchor follows: the top-left corner lies in C2 or further right.
  EXPECT_GE(o->rng.col1, 1);

  // Locked: the same drag leaves it.
  o->flags[0] |= OBJ_F1_LOCKED;
  w.drag(moved.x + 10, moved.y + 10, moved.x + 60, moved.y + 10);
  EXPECT_EQ(w.shown(o).x, moved.x);
  o->flags[0] &= uint8_t(~OBJ_F1_LOCKED);

  // Two selected objects: the move is refused.
  SSObj* other = w.place("Other", SSOBJ_GRAPHICS, 12, 1, 14, 2);
  w.paint();
  SSSelectObj(w.ctx, o);
  SSSelectObj(w.ctx, other);
  ssStrokePress(w.ctx, moved.x + 10, moved.y + 10, GDK_CONTROL_MASK, 1);
  ssStrokeMotion(w.ctx, moved.x + 40, moved.y + 10, GDK_CONTROL_MASK | GDK_BUTTON1_MASK);
  EXPECT_STREQ(w.ctx->structStrs[SSSTR_MESSAGE], "Cannot move multiple objects");
  ssStrokeRelease(w.ctx, moved.x + 40, moved.y + 10, GDK_CONTROL_MASK | GDK_BUTTON1_MASK, 1);
  EXPECT_EQ(w.shown(o).x, moved.x);
}

// The bottom-right handle dragged past the top-left corner: the rectangle flips and
// never has a negative size.
TEST(ObjectWindow, AHandleDraggedAcrossTheFixedCorner) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  SSObj* o = w.place("Corner", SSOBJ_GRAPHICS, 3, 2, 6, 4);
  w.paint();
  SSSelectObj(w.ctx, o);
  const SSRect r = w.shown(o);
  const int bx = r.x + r.width - 2, by = r.y + r.height - 2;
  EXPECT_EQ(SSPointerShapeForObj(w.ctx, o, bx, by), 12);
  w.drag(bx, by, r.x - 20, r.y - 10);
  const SSRect f = w.shown(o);
  EXPECT_EQ(f.x, r.x - 20);
  EXPECT_EQ(f.y, r.y - 10);
  EXPECT_EQ(f.width, 21);
  EXPECT_EQ(f.height, 11);
}

namespace {

// The macros the objects start record the text they were given.
std::string gPressed;
int gRuns = 0;
KelData notePress(KelData args) {
  ++gRuns;
  gPressed = KvStrPtrFromArray(args, 0) ? KvStrPtrFromArray(args, 0) : "";
  return KV_NULL;
}
constexpr KelBuiltin kObjectNatives[] = {{"button_pressed_test$", notePress}, {"make_chart_test$", notePress}};

}  // namespace

// A button shows its title on a raised face, is drawn pressed while held, and runs
// its macro with its name when released over it; released elsewhere, or with the
// document's macros off, nothing runs. With Control it is dragged instead.
TEST(ObjectWindow, AButtonRunsItsMacro) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  KelRegisterBuiltins(kObjectNatives);
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  SSObj* b = w.place("Go", SSOBJ_BUTTON, 2, 1, 3, 2);
  b->title = ssObjStrCopy(w.ctx, "Run");
  b->macro = ssObjStrCopy(w.ctx, "button_pressed_test$");
  w.paint();
  const SSRect r = w.shown(b);
  const std::vector<unsigned long> raised = w.pixels();
  EXPECT_EQ(raised[size_t(r.y * w.width + r.x + r.width / 2)], KvWhitePixel()) << "the light top edge";
  ssStrokePress(w.ctx, r.x + 5, r.y + 5, 0, 1);
  EXPECT_NE(w.pixels(), raised) << "drawn pressed";
  gRuns = 0;
  ssStrokeRelease(w.ctx, r.x + 6, r.y + 5, GDK_BUTTON1_MASK, 1);
  EXPECT_EQ(gRuns, 1);
  EXPECT_EQ(gPressed, "Go");
  EXPECT_EQ(w.pixels(), raised) << "raised again";
  EXPECT_EQ(w.shown(b).x, r.x) << "a push does not move it";
  // Released outside: nothing runs.
  ssStrokePress(w.ctx, r.x + 5, r.y + 5, 0, 1);
  ssStrokeRelease(w.ctx, r.x + r.width + 30, r.y + 5, GDK_BUTTON1_MASK, 1);
  EXPECT_EQ(gRuns, 1);
  // The document's macros off: nothing runs.
  KvSSSetDocumentMacros(0);
  ssStrokePress(w.ctx, r.x + 5, r.y + 5, 0, 1);
  ssStrokeRelease(w.ctx, r.x + 5, r.y + 5, GDK_BUTTON1_MASK, 1);
  KvSSSetDocumentMacros(1);
  EXPECT_EQ(gRuns, 1);
  // Control drags it.
  w.drag(r.x + 5, r.y + 5, r.x + 25, r.y + 5, GDK_CONTROL_MASK);
  EXPECT_EQ(gRuns, 1);
  EXPECT_EQ(w.shown(b).x, r.x + 20);
}

namespace {

std::string cellText(EvalSheet& s, const char* a1) {
  const Coord c = EvalSheet::at(a1);
  const uint32_t id = GetCell(s.ctx, c.col, c.row, c.sheet);
  if (!id) return "";
  char text[200] = "";
  ssGetCellEntryStr(s.ctx, c.col, c.row, c.sheet, text);
  return text;
}

}  // namespace

// The selected range dragged by its right edge two columns on moves its cells there
// in one undo step, with Control copies them; a drag within the grabbed cell changes
// nothing; a press a few pixels inside the edge is an ordinary click; protected
// cells refuse the drag.
TEST(ObjectWindow, ARangeDraggedByItsBorder) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  w.s.put("B2", "11");
  w.s.put("C3", "text");
  w.paint();
  auto select = [&] {
    MarksKill(w.ctx);
    const Rng b2c3{1, 2, 1, 0, 2, 0};
    w.ctx->curWin->openCell = EvalSheet::at("B2");
    PutMark(w.ctx, &b2c3);
    DspMarked(w.ctx);
    gdk_flush();
  };
  select();
  ASSERT_TRUE(w.ctx->rangeObj);
  ASSERT_TRUE(w.ctx->rangeObj->flags[3] & OBJ_F4_SELECTED);
  int bx, bw, by, bh, dx, dw, dy, dh;
  CoordToXY(w.ctx, 1, 1, &bx, &bw, &by, &bh);  // B2
  CoordToXY(w.ctx, 1, 3, &dx, &dw, &dy, &dh);  // D2
  const SSRect range = SSCvtObjToScreenPos(w.ctx, w.ctx->rangeObj);
  const int edgeX = range.x + range.width - 2, midY = range.y + 8;

  // A drag that stays in the cell it started in moves nothing.
  w.drag(edgeX, midY, edgeX + 1, midY + 2);
  EXPECT_EQ(cellText(w.s, "B2"), "11");
  // A press well inside the range is no range drag: the cells stay.
  select();
  w.drag(edgeX - 8, midY, edgeX + dx - bx, midY);
  EXPECT_EQ(cellText(w.s, "B2"), "11");
  EXPECT_EQ(cellText(w.s, "D2"), "");

  // Moved two columns right.
  select();
  w.drag(edgeX, midY, edgeX + (dx - bx), midY);
  EXPECT_EQ(cellText(w.s, "B2"), "");
  EXPECT_EQ(cellText(w.s, "D2"), "11");
  EXPECT_EQ(cellText(w.s, "E3"), "text");
  Rng mark{};
  ASSERT_EQ(GetMark(w.ctx, 1, 0, &mark), 0);
  EXPECT_EQ(mark.col1, 3);
  EXPECT_EQ(mark.col2, 4);
  EXPECT_EQ(w.ctx->curWin->openCell.col, 3);
  Undo(w.ctx);
  EXPECT_EQ(cellText(w.s, "B2"), "11") << "one undo step";
  EXPECT_EQ(cellText(w.s, "D2"), "");

  // Copied with Control.
  select();
  w.drag(edgeX, midY, edgeX + (dx - bx), midY, GDK_CONTROL_MASK);
  EXPECT_EQ(cellText(w.s, "B2"), "11");
  EXPECT_EQ(cellText(w.s, "D2"), "11");
  EXPECT_EQ(cellText(w.s, "E3"), "text");

  // Protected cells refuse: the rest of the stroke is swallowed.
  const Rng b2{1, 1, 1, 0, 1, 0};
  ProtectRange(w.ctx, &b2, 1);
  select();
  ssStrokePress(w.ctx, edgeX, midY, 0, 1);
  EXPECT_STREQ(w.ctx->structStrs[SSSTR_MESSAGE], "Cannot drag & drop, range contains protected cells!");
  ssStrokeMotion(w.ctx, edgeX + 2 * (dx - bx), midY, GDK_BUTTON1_MASK);
  ssStrokeRelease(w.ctx, edgeX + 2 * (dx - bx), midY, GDK_BUTTON1_MASK, 1);
  EXPECT_EQ(cellText(w.s, "F2"), "");
  EXPECT_EQ(ssDragState(w.ctx).mode, 0);
}

// A row inserted above an object moves it down by the row's height in the window; a
// column deleted before it moves it left; undo puts it back.
TEST(ObjectWindow, ObjectsFollowTheirCells) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  SSObj* o = w.place("Anchored", SSOBJ_GRAPHICS, 3, 2, 5, 3);
  w.paint();
  const SSRect r = w.shown(o);
  int x, width, y, height;
  CoordToXY(w.ctx, 0, 0, &x, &width, &y, &height);
  const Rng row1{0, 0, 0, 0, SS_LAST_COL, 0};
  ASSERT_EQ(InsertRows(w.ctx, &row1, 1), 1);
  w.paint();
  EXPECT_EQ(o->rng.row1, 4);
  EXPECT_EQ(w.shown(o).y, r.y + height);
  EXPECT_EQ(w.shown(o).x, r.x);
  Rng colA{0, SS_LAST_ROW, 0, 0, 0, 0};
  ASSERT_EQ(DeleteCols(w.ctx, &colA), 1);
  w.paint();
  EXPECT_EQ(o->rng.col1, 1);
  EXPECT_EQ(w.shown(o).x, r.x - width);
  w.shot("objanchored");
}

namespace {

void withObject(EvalSheet& s) {
  SSObj* o = SSCreateObj(s.ctx, "Frame", SSOBJ_GRAPHICS, nullptr, 0, 0);
  o->rng = Rng{1, 4, 1, 0, 3, 0};
  o->topXOff = o->topYOff = 0.1;
  o->botXOff = o->botYOff = 0.6;
}

// An embedded sheet whose document is a small workbook of its own.
void withEmbeddedSheet(EvalSheet& s) {
  std::string inner;
  {
    TempDir d;
    EvalSheet book;
    book.put("A1", "inner");
    ssDumpDocument(book.ctx, (d / "inner.ks").c_str(), SS_DUMP_NORMAL, nullptr);
    inner = worktask::fileText(d / "inner.ks");
  }
  SSObj* o = SSCreateObj(s.ctx, "Inner", SSOBJ_SHEET, nullptr, 0, 0);
  o->appType = 3;
  o->docType = 203;
  o->rng = Rng{1, 4, 1, 0, 3, 0};
  o->topXOff = o->topYOff = 0.1;
  o->botXOff = o->botYOff = 0.6;
  ssSetObjBuffer(s.ctx, o, inner.data(), inner.size());
}

// An embedded sheet whose document's task is to run the sheet's own "SS_EXIT@" once
// its document is open.
void withSelfClosingSheet(EvalSheet& s) {
  withEmbeddedSheet(s);
  SSObj* o = GetNamedObj(s.ctx, "Inner");
  o->macro = ssObjStrCopy(s.ctx, "SS_EXIT@");
}

// The files in a folder.
std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::istringstream in(CommandOutput("ls -A " + dir));
  for (std::string n; std::getline(in, n);)
    if (!n.empty()) names.push_back(n);
  return names;
}

}  // namespace

// kvhost shows the saved object over the cells; xdotool drags it 80 pixels right and
// 30 down, and Ctrl+S saves its new anchor: C3 and the offsets of the new place.
TEST(ObjectsOnDisplay, DraggedWithThePointerAndSaved) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  worktask::Task t("", withObject);
  ASSERT_FALSE(t.window.empty());
  const worktask::Layout& l = t.l;
  const worktask::Box b2 = l.cell(1, 1), c3 = l.cell(2, 2);
  const int left = b2.x + int(0.1 * b2.w), top = b2.y + int(0.1 * b2.h);
  // Ink within d pixels of a point: the object's edge (its graphic drawn by the
  // graphics module inside it), or a selected object's corner handle.
  auto inkNear = [](const worktask::Picture& q, int x, int y, int d) {
    for (int j = y - d; j <= y + d; ++j)
      for (int i = x - d; i <= x + d; ++i)
        if (q.black(i, j)) return true;
    return false;
  };
  worktask::Picture p = t.shotWhen("objshown", [&](const worktask::Picture& q) { return inkNear(q, left, top + 15, 1); });
  ASSERT_TRUE(inkNear(p, left, top + 15, 1)) << "the object's left edge";
  t.at(left + 20, top + 10, "mousedown 1");
  t.at(left + 50, top + 25, "");
  t.at(left + 100, top + 40, "mouseup 1");
  p = t.shotWhen("objdragged", [&](const worktask::Picture& q) { return inkNear(q, left + 80, top + 30, 2); });
  EXPECT_TRUE(inkNear(p, left + 80, top + 30, 2)) << "the selected object's corner handle at its new place";
  EXPECT_FALSE(inkNear(p, left, top + 15, 1)) << "the old place repainted";
  const std::string saved = t.save();
  char cell[16] = "";
  double xoff = -1, yoff = -1;
  ASSERT_EQ(std::sscanf(worktask::lineAfter(saved, "Top Corner ").c_str(), "%15s xoff = %lf yoff = %lf", cell, &xoff,
                        &yoff),
            3);
  EXPECT_STREQ(cell, "A:C3");
  EXPECT_NEAR(xoff, double(left + 80 - c3.x) / c3.w, 0.03);
  EXPECT_NEAR(yoff, double(top + 30 - c3.y) / c3.h, 0.06);
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// A double click on an embedded sheet opens its document in a window of its own, a
// second sheet task of the same kvhost started beside the first, which goes on
// serving its own window meanwhile. What is typed and saved there comes back into
// the object when that window is closed, and its working copy is gone.
TEST(ObjectsOnDisplay, ADoubleClickOpensTheDocumentInATaskOfItsOwn) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // The working copies are made in a folder of the test's own.
  TempDir temps;
  const char* savedTmp = std::getenv("TMPDIR");
  const std::string keptTmp = savedTmp ? savedTmp : "";
  setenv("TMPDIR", temps.path().c_str(), 1);
  worktask::Task t("", withEmbeddedSheet);
  if (keptTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", keptTmp.c_str(), 1);
  ASSERT_FALSE(t.window.empty());
  const worktask::Box b2 = t.l.cell(1, 1);
  t.at(b2.x + b2.w / 2, b2.y + b2.h, "click --repeat 2 --delay 60 1");
  std::string inner =
      CommandOutput("timeout 20 xdotool search --sync --onlyvisible --name 'book.ks->Inner' 2>/dev/null | head -1");
  while (!inner.empty() && (inner.back() == '\n' || inner.back() == ' ')) inner.pop_back();
  ASSERT_FALSE(inner.empty()) << "no window titled with the document and the object";
  usleep(500000);
  worktask::shoot(inner, t.l, "objopened");
  const std::vector<std::string> copies = filesIn(temps.path());
  ASSERT_EQ(copies.size(), 1u) << "one working copy";
  struct stat st{};
  ASSERT_EQ(stat((temps / copies[0]).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // The first window still answers: a cell typed there is saved.
  const worktask::Box f9 = t.l.cell(5, 8);
  t.at(f9.x + 4, f9.y + 4, "click 1");
  t.keys("2 7 Return");
  EXPECT_NE(t.save().find("27"), std::string::npos);

  // Typed into the object's document, saved and closed there.
  auto innerKeys = [&](const std::string& k) {
    ASSERT_EQ(std::system(("xdotool windowfocus --sync " + inner + " key " + k + " 2>/dev/null").c_str()), 0);
    usleep(250000);
  };
  innerKeys("3 1 4 1 5 Return");
  innerKeys("ctrl+s");
  usleep(500000);
  innerKeys("ctrl+w");
  bool gone = false;
  for (int i = 0; i < 50 && !gone; ++i) {
    usleep(100000);
    gone = CommandOutput("xdotool search --onlyvisible --name 'book.ks->Inner' 2>/dev/null").empty();
  }
  ASSERT_TRUE(gone) << "the object's window closes";
  const std::string copy = temps / copies[0];
  for (int i = 0; i < 30 && access(copy.c_str(), F_OK) == 0; ++i) usleep(100000);
  EXPECT_NE(access(copy.c_str(), F_OK), 0) << "the working copy goes with its task";
  // The sheet's own window goes on, and the object holds what was saved there.
  const worktask::Box f10 = t.l.cell(5, 9);
  t.at(f10.x + 4, f10.y + 4, "click 1");
  t.keys("8 Return");
  const std::string saved = t.save();
  const size_t start = saved.find("Graphic Obj Start: ~Inner~"), end = saved.find("Graphic Obj End: ~Inner~");
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  EXPECT_NE(saved.substr(start, end - start).find("31415"), std::string::npos) << "the object's new bytes";
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// An object's macro is run by the task that opens its document, once the document is
// open: a macro ending that task leaves no window of it and gives its working copy
// back, while the sheet's own window goes on.
TEST(ObjectsOnDisplay, TheOpenedDocumentsTaskRunsTheObjectsMacro) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  TempDir temps;
  const char* savedTmp = std::getenv("TMPDIR");
  const std::string keptTmp = savedTmp ? savedTmp : "";
  setenv("TMPDIR", temps.path().c_str(), 1);
  worktask::Task t("", withSelfClosingSheet);
  if (keptTmp.empty())
    unsetenv("TMPDIR");
  else
    setenv("TMPDIR", keptTmp.c_str(), 1);
  ASSERT_FALSE(t.window.empty());
  const worktask::Box b2 = t.l.cell(1, 1);
  {
    // Opened (a working copy is made), then ended by the macro alone.
    // The task lives a moment only: the folder's changes are watched from the click on.
    const int watch = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, temps.path().c_str(), IN_CREATE | IN_DELETE), 0);
    t.at(b2.x + b2.w / 2, b2.y + b2.h, "click --repeat 2 --delay 60 1");
    bool made = false, gone = false;
    for (int i = 0; i < 100 && !gone; ++i) {
      alignas(inotify_event) char events[4096];
      const ssize_t n = read(watch, events, sizeof events);
      if (n <= 0) {
        usleep(50000);
        continue;
      }
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(events + at);
        made = made || (e->mask & IN_CREATE);
        gone = made && (e->mask & IN_DELETE);
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    }
    close(watch);
    EXPECT_TRUE(made) << "the document was opened";
    EXPECT_TRUE(gone) << "its task, ended by the macro, gave its working copy back";
    EXPECT_TRUE(CommandOutput("xdotool search --onlyvisible --name 'book.ks->Inner' 2>/dev/null").empty());
  }
  // The sheet's own window goes on.
  const worktask::Box f9 = t.l.cell(5, 8);
  t.at(f9.x + 4, f9.y + 4, "click 1");
  t.keys("2 7 Return");
  EXPECT_NE(t.save().find("27"), std::string::npos);
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// kvhost's loop shows the hint of the object the pointer rests on once half a second
// has passed: a window of its own that xdotool finds beside the sheet's, holding
// the object's name in ink; the pointer moved off the object takes it away.
TEST(ObjectsOnDisplay, TheHintOfTheObjectUnderThePointer) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  worktask::Task t("", withObject);
  ASSERT_FALSE(t.window.empty());
  const worktask::Box b2 = t.l.cell(1, 1);
  const int left = b2.x + int(0.1 * b2.w), top = b2.y + int(0.1 * b2.h);
  // The shown top-level windows; the hint is the one that comes and goes.
  auto shown = [] {
    std::istringstream in(CommandOutput("xdotool search --onlyvisible --maxdepth 1 --class '' 2>/dev/null"));
    std::set<std::string> ids;
    for (std::string id; in >> id;) ids.insert(id);
    return ids;
  };
  t.at(left + 200, top + 120, "");
  usleep(800000);
  const std::set<std::string> before = shown();
  t.at(left + 20, top + 10, "");
  std::string hint;
  for (int i = 0; i < 30 && hint.empty(); ++i) {
    usleep(100000);
    for (const std::string& id : shown())
      if (!before.count(id)) hint = id;
  }
  ASSERT_FALSE(hint.empty()) << "no hint window came";
  const std::string pnm = CommandOutput("xwd -silent -id " + hint + " | xwdtopnm 2>/dev/null");
  if (const char* dir = std::getenv("KV_SHOT_DIR")) {
    std::ofstream(std::string(dir) + "/objhint.pnm", std::ios::binary) << pnm;
    std::system(("pnmtopng < " + std::string(dir) + "/objhint.pnm > " + std::string(dir) + "/objhint.png").c_str());
  }
  std::istringstream in(pnm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  in.get();
  ASSERT_EQ(magic, "P6");
  std::vector<unsigned char> rgb(size_t(w) * size_t(h) * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()));
  // The name's letters inside the frame: ink away from the border.
  int ink = 0;
  for (int y = 3; y < h - 3; ++y)
    for (int x = 3; x < w - 3; ++x) {
      const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
      ink += rgb[i] == 0 && rgb[i + 1] == 0 && rgb[i + 2] == 0;
    }
  EXPECT_GT(w, 20);
  EXPECT_GT(ink, 10) << "the name is written in the hint";
  t.at(left + 200, top + 120, "");
  bool gone = false;
  for (int i = 0; i < 30 && !gone; ++i) {
    usleep(100000);
    gone = !shown().count(hint);
  }
  EXPECT_TRUE(gone) << "the hint goes with the pointer";
  t.keys("ctrl+w");
  EXPECT_TRUE(WIFEXITED(t.child.Wait(10)));
}

// A button takes its size from its title: 30 pixels wider and 20 higher than the
// title at the default row height, 30 by 20 without one; texts are measured at the
// document's zoom.
TEST(ObjectLabels, ButtonsAreSizedFromTheirTitleAndTextsAtTheZoom) {
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  ASSERT_EQ(KvHostFontSetup(), 1);
  ssInstallObjectPainters();
  EvalSheet s;
  ButtonLabel w;
  ssGetNonFontAttrValues(s.ctx, "W", 12, false, &w);
  ASSERT_GT(w.width, 0);
  ASSERT_GT(w.height, 0);
  EXPECT_EQ(w.bold, 1);
  const struct {
    const char* title;
    int width, height;
  } cases[] = {{"W", w.width + 30, w.height + 20}, {"", 30, 20}};
  for (const auto& c : cases) {
    SSObj* b = SSCreateObjFull(s.ctx, c.title[0] ? "Titled" : "Empty", SSOBJ_BUTTON, nullptr, 0, "m$", nullptr, 0, 0,
                               0, 0, c.title, 0, 1, Coord{0, 0, 0}, KV_NULL, 206, 0);
    ASSERT_TRUE(b) << c.title;
    EXPECT_EQ(b->srcWidth, SSxpixtomil(s.ctx, c.width)) << c.title;
    EXPECT_EQ(b->srcHeight, SSypixtomil(s.ctx, c.height)) << c.title;
    EXPECT_NEAR(b->width, c.width, 1) << c.title;
    EXPECT_NEAR(b->height, c.height, 1) << c.title;
    EXPECT_FALSE(b->flags[1] & OBJ_F2_PRINT) << "buttons are never printed";
  }
  const FontRecord ten{0, 10, 0, 0};
  const int32_t atHundred = SSImgTextWidth(s.ctx, ten, "zoomed", -1);
  s.ctx->doc->zoom = 200;
  const FontRecord twenty{0, 20, 0, 0};
  const int32_t atTwoHundred = SSImgTextWidth(s.ctx, ten, "zoomed", -1);
  s.ctx->doc->zoom = 100;
  EXPECT_GT(atTwoHundred, atHundred);
  EXPECT_EQ(atTwoHundred, SSImgTextWidth(s.ctx, twenty, "zoomed", -1));
}

namespace {

// The context's task for the length of a test: a sheet task of its own, ended after.
struct SheetTask {
  SSX* ctx;
  int saved;
  explicit SheetTask(SSX* c) : ctx(c), saved(c->task) {
    KvTask sheet;
    sheet.appKind = KV_APP_SS;
    ctx->task = KvTaskStart(sheet, -1);
  }
  ~SheetTask() {
    if (ctx->task >= 0) KvTaskEnd(ctx->task);
    ctx->task = saved;
  }
};

}  // namespace

// The pointer resting over an object shows its name in the hint, with its link
// address when it has one; off the object no hint comes.
TEST(ObjectWindow, AnObjectsHint) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  // The graphic belongs to the sheet's task.
  const SheetTask sheetTask(w.ctx);
  ASSERT_GE(w.ctx->task, 0);
  SSObj* o = w.place("Picture", SSOBJ_GRAPHICS, 2, 1, 4, 2);
  w.paint();
  const SSRect r = w.shown(o);
  SSLoopState& st = ssLoopState(w.ctx);
  auto rest = [&](int x, int y) {
    ssSetMouseUpdateTimer(w.ctx, x, y);
    const bool armed = st.hintDue != -1;
    ssSetCurrentTime(armed ? st.hintDue + 0.1 : 1000);
    ssPerformTimedActivities(w.ctx);
    ssSetCurrentTime(-1);
    return armed;
  };
  EXPECT_FALSE(rest(r.x + r.width + 40, r.y + r.height + 40));
  EXPECT_FALSE(ssHintShown(w.ctx));
  EXPECT_TRUE(rest(r.x + 5, r.y + 5));
  ASSERT_TRUE(ssHintShown(w.ctx));
  EXPECT_STREQ(ssHintText(w.ctx), "Picture");
  SSUnMapHintWindow(w.ctx);
  o->hyperlink = int16_t(mkshared(w.ctx, "http://example.org/pic"));
  rest(r.x + 5, r.y + 5);
  EXPECT_STREQ(ssHintText(w.ctx), "Picture:http://example.org/pic");
  SSUnMapHintWindow(w.ctx);
  ssForgetLoopState(w.ctx);
}

// A chart placement a macro asked for: the frame drawn with the pointer gives the
// chart its place and starts the macro with the chart's name, its data and the task.
TEST(ObjectWindow, AChartFrameStartsTheChartMacro) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  KelRegisterBuiltins(kObjectNatives);
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  w.paint();
  SSObj* p = ssPlacingRecord(w.ctx);
  ASSERT_TRUE(p);
  std::snprintf(p->name, sizeof p->name, "%s", "Chart1");
  p->type = SSOBJ_CHART;
  p->path = ssObjStrCopy(w.ctx, "A:A1..A:B4");
  p->macro = ssObjStrCopy(w.ctx, "make_chart_test$");
  ssDragState(w.ctx).mode = 4;
  ssDragState(w.ctx).frameKind = 2;
  gPressed.clear();
  w.drag(150, 90, 260, 170);
  EXPECT_EQ(gPressed, "Chart1 A:A1..A:B4 " + std::to_string(THIMpid()));
  const SSRect doc = ssObjScreenToDocPos(w.ctx->curWin, SSRect{150, 90, 111, 81});
  EXPECT_EQ(p->x, doc.x);
  EXPECT_EQ(p->y, doc.y);
  EXPECT_EQ(ssDragState(w.ctx).mode, 0);
}

// A range dropped near the sheet's end keeps its size up to the last column and row.
TEST(RangeDrag, TargetsKeepTheSourcesSizeWithinTheSheet) {
  EvalSheet s;
  SSObj before{}, obj{};
  const struct {
    Rng source, under;
    int moved;
    Rng want;
  } cases[] = {
      {{1, 2, 1, 0, 2, 0}, {4, 4, 3, 0, 3, 0}, 1, {4, 5, 3, 0, 4, 0}},
      {{1, 2, 1, 0, 4, 0}, {1, 1, 699, 0, 699, 0}, 1, {1, 2, 699, 0, 701, 0}},
      {{1, 5, 1, 0, 1, 0}, {32764, 32764, 1, 0, 1, 0}, 1, {32764, 32766, 1, 0, 1, 0}},
      {{1, 2, 1, 0, 2, 0}, {1, 1, 1, 0, 1, 0}, 0, {1, 2, 1, 0, 2, 0}},
  };
  for (const auto& c : cases) {
    before.rng = c.source;
    obj.rng = c.under;
    EXPECT_EQ(ssRangeTargetFrom(s.ctx, &before, &obj, true), c.moved) << c.under.col1 << " " << c.under.row1;
    EXPECT_EQ(obj.rng.row1, c.want.row1);
    EXPECT_EQ(obj.rng.row2, c.want.row2);
    EXPECT_EQ(obj.rng.col1, c.want.col1);
    EXPECT_EQ(obj.rng.col2, c.want.col2);
  }
}

// The express line shows the open cell's entry afresh, unless a cell is being typed.
TEST(ExpressLine, RefreshedFromTheOpenCell) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  w.paint();
  w.s.put("A1", "42");
  SSEditLine* e = ssEditLine(w.ctx);
  ASSERT_TRUE(e);
  ASSERT_FALSE(ssEditing(w.ctx));
  std::snprintf(e->text, sizeof e->text, "%s", "stale");
  SSUpdateExpressLine(w.ctx);
  EXPECT_STREQ(SSGetEditLineStr(w.ctx, e), "42");
  ASSERT_EQ(EditOn(w.ctx, 0), 1);
  int refused = 0;
  HandleTyping(w.ctx, ssActiveEditor(w.ctx), "7", &refused);
  const std::string typed = SSGetEditLineStr(w.ctx, ssActiveEditor(w.ctx));
  SSUpdateExpressLine(w.ctx);
  EXPECT_EQ(SSGetEditLineStr(w.ctx, ssActiveEditor(w.ctx)), typed) << "the typed text stays";
  EditOff(w.ctx);
}

namespace {

using startnotes::gStart;
using startnotes::kStartNatives;

}  // namespace

// An embedded object opens in its application through a file of its own, readable by
// the user alone and holding its bytes, titled with the document and object names;
// a document already open is refused with one text from the window and another
// from a macro; the object's own macro runs only while document macros may.
TEST(ObjectOpening, EmbeddedDocumentsOpenThroughAnOwnerOnlyFile) {
  KelRegisterBuiltins(kStartNatives);
  EvalSheet s;
  std::snprintf(s.ctx->doc->filePath, sizeof s.ctx->doc->filePath, "%s", "/tmp/books/plan.ks");
  SSObj* o = SSCreateObj(s.ctx, "Drawing", SSOBJ_GRAPHICS, nullptr, 0, 0);
  ASSERT_TRUE(o);
  const std::string bytes = "*BEGIN GRAPHICS VERSION=430/320 ENCODING=7BIT\n*END GRAPHICS\n";
  ssSetObjBuffer(s.ctx, o, bytes.data(), bytes.size());
  EXPECT_EQ(ssDoOpenInsetObject(s.ctx, o, 0), 7);
  ASSERT_EQ(gStart.size(), 5u);
  ASSERT_TRUE(o->path);
  EXPECT_EQ(gStart[2], o->path);
  EXPECT_EQ(gStart[4], "plan.ks->Drawing");
  struct stat st{};
  ASSERT_EQ(stat(o->path, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(worktask::fileText(o->path), bytes);
  const std::string temp = o->path;

  o->openTask = 3;
  gStart.clear();
  s.ctx->inMacro = 1;
  EXPECT_EQ(ssDoOpenInsetObject(s.ctx, o, 1), -1);
  s.ctx->inMacro = 0;
  EXPECT_STREQ(s.ctx->kelErrorMsg, "object alreay open");
  EXPECT_STREQ(s.ctx->kelErrorSubject, "Drawing");
  EXPECT_TRUE(gStart.empty());
  o->openTask = 0;

  o->macro = ssObjStrCopy(s.ctx, "after_open$");
  KvSSSetDocumentMacros(0);
  EXPECT_EQ(ssDoOpenInsetObject(s.ctx, o, 0), -1);
  KvSSSetDocumentMacros(1);
  EXPECT_TRUE(gStart.empty()) << "nothing runs";
  // The object goes with its file.
  ssHandleHideDeleteObj(s.ctx, o, 1);
  EXPECT_NE(access(temp.c_str(), F_OK), 0);
}

// A graphic placed over the cells is drawn by the graphics module inside its frame:
// the module, loaded as the host loads it, makes the instance, reads the document,
// measures it and paints it into the window; destroyed, the object is a frame again.
TEST(ObjectWindow, AGraphicIsPaintedByItsApplication) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
  // The module brings the host's shared library beside the host this program links:
  // the address checker refuses the globals defined twice.
  GTEST_SKIP() << "the module's host library beside the test's own host";
#endif
  KvSetShlibPath(KV_SHLIB_GRAPHICS, (std::string(KV_LIB_DIR) + "/libgraphics.so").c_str());
  KvSSRegisterInsetMacros();
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  // The graphic belongs to the sheet's task.
  const SheetTask sheetTask(w.ctx);
  ASSERT_GE(w.ctx->task, 0);
  SSObj* o = w.place("Picture", SSOBJ_GRAPHICS, 1, 1, 9, 5);
  o->appType = 2;
  ASSERT_EQ(ssCreateInsetObj(w.ctx, o, KV_GRAPHIC_DOC), 1);
  ASSERT_GT(o->instanceId, 0);
  ASSERT_EQ(ssReadInsetObj(w.ctx, o, KV_GRAPHIC_DOC), 1);
  EXPECT_EQ(ssMeasureInsetSize(w.ctx, o), 1);
  EXPECT_GT(o->srcWidth, 0);
  EXPECT_GT(o->srcHeight, 0);
  w.paint();
  w.shot("objgraphic");
  const SSRect r = w.shown(o);
  ASSERT_GT(r.width, 20);
  auto inkInside = [&] {
    const std::vector<unsigned long> p = w.pixels();
    int ink = 0;
    for (int y = r.y + 1; y < r.y + r.height - 1; ++y)
      for (int x = r.x + 1; x < r.x + r.width - 1; ++x) ink += p[size_t(y * w.width + x)] != KvWhitePixel();
    return ink;
  };
  const int ink = inkInside();
  EXPECT_GT(ink, 20) << "the graphic's lines lie inside the object";
  // Its page is cleared to the paper first: lines on white, never a block of ink.
  EXPECT_LT(ink, r.width * r.height / 4) << "the graphic is drawn on white";
  // A repair of part of it (as after a drag over it) paints that part alike.
  const SSRect part{r.x + r.width / 3, r.y + r.height / 3, r.width / 2, r.height / 2};
  SSDrawGraphicObj(w.ctx, o, &part);
  gdk_flush();
  w.shot("objgraphicpart");
  EXPECT_LT(inkInside(), r.width * r.height / 4) << "a repaired part is drawn on white";
  ssDestroyInsetObj(w.ctx, o);
  EXPECT_EQ(o->instanceId, -1);
  w.paint();
  EXPECT_EQ(inkInside(), 0) << "without its instance the object is an empty frame";
}

// The graphics module as the host loads it serving the inset macros, and a sheet
// whose task owns the graphics made for it.
class ObjectServices : public ::testing::Test {
protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the module's host library beside the test's own host";
#endif
    KvSetShlibPath(KV_SHLIB_GRAPHICS, (std::string(KV_LIB_DIR) + "/libgraphics.so").c_str());
    KvSSRegisterInsetMacros();
  }
  EvalSheet s;
  // The host's own slot is taken, so that the sheet's task is one of its own.
  const bool hostSlot = TaskInfo(0) || KvTaskStart(KvTask{}, -1) == 0;
  const SheetTask sheetTask{s.ctx};
};

// A graphic linked by a macro names only its document's type: the graphics module of
// that type makes, reads and measures it, and the object takes its application.
TEST_F(ObjectServices, AnObjectOfAnUnknownApplicationIsMadeByItsDocumentsOne) {
  SSObj* o = SSCreateObjFull(s.ctx, "Linked", SSOBJ_GRAPHICS, KV_GRAPHIC_DOC, 1, nullptr, nullptr, 0, 0, 0, 0, nullptr,
                             0, -1, Coord{0, 0, 0}, KV_NULL, 201, 0);
  ASSERT_TRUE(o);
  EXPECT_GT(o->instanceId, 0);
  EXPECT_EQ(o->appType, 2);
  EXPECT_GT(o->srcWidth, 0) << "measured by its application";
  EXPECT_GT(o->srcHeight, 0);
  ssHandleHideDeleteObj(s.ctx, o, 1);
}

// An object's graphic goes whole with the object: what the graphics module made for
// it in the sheet's task is all given back, so that a long-lived task making and
// deleting objects does not grow.
TEST_F(ObjectServices, AnObjectsGraphicGoesWholeWithTheObject) {
  auto makeAndDelete = [&] {
    SSObj* o = SSCreateObjFull(s.ctx, "Passing", SSOBJ_GRAPHICS, KV_GRAPHIC_DOC, 1, nullptr, nullptr, 0, 0, 0, 0,
                               nullptr, 0, -1, Coord{0, 0, 0}, KV_NULL, 201, 0);
    ASSERT_TRUE(o);
    ASSERT_GT(o->instanceId, 0);
    ssHandleHideDeleteObj(s.ctx, o, 1);
  };
  makeAndDelete();  // the module's own first-use records
  const size_t before = KvTaskBlockCount(s.ctx->task);
  for (int i = 0; i < 3; ++i) makeAndDelete();
  EXPECT_EQ(KvTaskBlockCount(s.ctx->task), before);
}

// A chart placed in a sheet is measured by the graphics module that holds it: the
// charts of a graphic are listed by name and a chart's frame comes back in mils.
TEST_F(ObjectServices, ChartsAreListedAndMeasuredByTheGraphicsModule) {
  SSObj* o = SSCreateObj(s.ctx, "Sales", SSOBJ_CHART, nullptr, 0, 0);
  o->appType = 2;
  ASSERT_EQ(ssCreateInsetObj(s.ctx, o, nullptr), 1);
  ASSERT_GT(o->instanceId, 0);
  auto call = [](const char* name, std::initializer_list<KelData> args) {
    KelData a = KvMakeArray(0);
    for (KelData d : args) a = KvAddDataToArray(a, KvArraySize(a), d);
    uintptr_t result = 0;
    const int status = KelCallByNameKelArgArray(name, &result, a);
    KvFreeData(a);
    return std::make_pair(status, KelData(result));
  };
  // A chart made in the graphic by the module's own chart function (a square frame).
  const KvShlibEntry* module = KvLoadShlib(KV_SHLIB_GRAPHICS, "test");
  ASSERT_TRUE(module);
  KelData made = KV_NULL;
  KelCallError error;
  KelData create = KvAddDataToArray(KvAddIntToArray(KvAddIntToArray(KvMakeArray(3), 0, 7109), 1, o->instanceId), 2,
                                    KvAddStrToArray(KvMakeArray(1), 0, "Sales"));
  ASSERT_TRUE(KvCallModuleEntry(module, "KelbGraphicFuncs", create, &made, &error)) << error.text;
  KvFreeData(create);
  KvFreeData(made);
  const auto [listStatus, names] = call("gfx_chart_get_charts@", {KvMakeIntData(o->instanceId)});
  ASSERT_EQ(listStatus, 0);
  ASSERT_TRUE(KvIsArray(names));
  ASSERT_EQ(KvArraySize(names), 1);
  EXPECT_STREQ(KvStrPtrFromArray(names, 0), "Sales");
  KvFreeData(names);
  const auto [extentStatus, frame] =
      call("ss_gfx_object_get_extent$", {KvMakeIntData(o->instanceId), KvMakeStrData(5, "Sales")});
  ASSERT_EQ(extentStatus, 0);
  ASSERT_TRUE(KvIsArray(frame));
  ASSERT_EQ(KvArraySize(frame), 4);
  const int32_t x1 = KvIntFromDataPtr(KvArrayElement(frame, 0)), y1 = KvIntFromDataPtr(KvArrayElement(frame, 1));
  const int32_t x2 = KvIntFromDataPtr(KvArrayElement(frame, 2)), y2 = KvIntFromDataPtr(KvArrayElement(frame, 3));
  KvFreeData(frame);
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 0);
  EXPECT_GT(x2, 0);
  EXPECT_EQ(x2 - x1, y2 - y1) << "the default frame is square";
  // The object's measure is the chart's frame.
  ASSERT_EQ(ssMeasureInsetSize(s.ctx, o), 1);
  EXPECT_EQ(o->srcWidth, x2 - x1 + 1);
  EXPECT_EQ(o->srcHeight, y2 - y1 + 1);
  const auto [unknownStatus, none] =
      call("ss_gfx_object_get_extent$", {KvMakeIntData(o->instanceId), KvMakeStrData(5, "Other")});
  KvFreeData(none);
  EXPECT_NE(unknownStatus, 0) << "a chart the graphic does not hold";
  ssHandleHideDeleteObj(s.ctx, o, 1);
}

// A Dedir document placed over the cells is made, read, measured and painted by the
// Dedir module, loaded as the host loads it: its text shows inside the object.
TEST(ObjectWindow, ADedirDocumentIsPaintedByItsApplication) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the module's host library beside the test's own host";
#endif
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  KvSetShlibPath(KV_SHLIB_WORDS, (std::string(KV_LIB_DIR) + "/libwords.so").c_str());
  KvSSRegisterInsetMacros();
  ObjWindow w;
  ASSERT_TRUE(w.ctx->curWin);
  const SheetTask sheetTask(w.ctx);
  SSObj* o = w.place("Letter", SSOBJ_DEDIR, 1, 1, 12, 6);
  o->appType = 1;
  ASSERT_EQ(ssCreateInsetObj(w.ctx, o, KV_DEDIR_DOC), 1);
  ASSERT_GT(o->instanceId, 0);
  ASSERT_EQ(ssReadInsetObj(w.ctx, o, KV_DEDIR_DOC), 1);
  EXPECT_EQ(ssMeasureInsetSize(w.ctx, o), 1);
  EXPECT_GT(o->srcWidth, 0);
  EXPECT_GT(o->srcHeight, 0);
  w.paint();
  w.shot("objdedir");
  const SSRect r = w.shown(o);
  ASSERT_GT(r.width, 20);
  const std::vector<unsigned long> p = w.pixels();
  int ink = 0;
  for (int y = r.y + 2; y < r.y + r.height - 2; ++y)
    for (int x = r.x + 2; x < r.x + r.width - 2; ++x) ink += p[size_t(y * w.width + x)] != KvWhitePixel();
  EXPECT_GT(ink, 20) << "the document's text lies inside the object";
  EXPECT_LT(ink, r.width * r.height / 3) << "text on white, not a block";
  ssDestroyInsetObj(w.ctx, o);
  EXPECT_EQ(o->instanceId, -1);
}
