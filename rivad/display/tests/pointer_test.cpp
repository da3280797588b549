// The pointer's shape and the drag status at points of the window.
#include "dscoords.h"
#include "dshit.h"
#include "dspointer.h"
#include "kvcursors.h"
#include "screenfixture.h"

namespace {

// Checks what the pointer would do at chosen window points, by comparing the cursor shape and the
// drag state that one call leaves in the display data. The first test walks a page with text and a
// two-by-two table, then changes modes one at a time and restores each. The second moves the real
// pointer and reads it back.
class PointerTest : public ScreenTest {
 protected:
  // row(1) makes the cells "a1" and "b1"; the tests find cells by these texts, so each row needs
  // its own number.
  static std::string row(int n) {
    return "<row_start>\n" + para(std::string(1, 'a').append(std::to_string(n))) + "<cell_end width:2000>\n" + para(std::string(1, 'b').append(std::to_string(n))) +
           "<cell_end width:2000 lastCellInRow>\n";
  }
  // The window rectangle of the cell urect that holds the text.
  GdkCursor* shapeAt(int x, int y) {
    // Besides the shape, this call updates dragStatus, dragColumn and pressTableUrect, so checks
    // of those must follow the shapeAt they belong to.
    DsSetPointerShapeFromXY(wp, x, y);
    return static_cast<GdkCursor*>(ds().pointerShape);
  }
};

TEST_F(PointerTest, ShapesAndDragStatusesAtPointsOfTextTablesAndDesk) {
  readFlow(para("Some text before the table.") + row(1) + row(2) + para("After."), "", kLetter);
  show();
  redraw();
  // Must come before the table of cases, which copies the cursor pointers when it is initialized.
  ASSERT_TRUE(KvMakeHostCursors());
  const FmRectangle a1 = cellRect("a1"), a2 = cellRect("a2");
  ASSERT_GT(a1.width, 0);
  const WpLoc text{textBead("Some"), 0};
  FmGob* g = DsFindGobOfLocation(wp, &text);
  ASSERT_TRUE(g);
  int gx, gy;
  DsScreenPosOfGob(wp, g, &gx, &gy);
  struct Case {
    const char* what;
    int x, y;
    GdkCursor* shape;
    int status;
  } cases[] = {
      {"text", gx + 5, gy + 5, RuveTextCursor, DS_DRAG_NONE},
      {"desk", 1200, 400, RuveWPDefaultCursor, DS_DRAG_NONE},
      {"first cell's right edge", a1.x + a1.width - 1, a1.y + a1.height / 2, RuveLeftRightCursor, DS_DRAG_COLUMN_EDGE},
      {"first cell's left edge", a1.x, a1.y + a1.height / 2, RuveLeftRightCursor, DS_DRAG_ROW},
      {"top of a first-row cell", a1.x + a1.width / 2, a1.y, RuveDownCursor, DS_DRAG_SELECT_COLUMN},
      {"top of a second-row cell", a2.x + a2.width / 2, a2.y, RuveTextCursor, DS_DRAG_NONE},
      {"inside a cell", a1.x + a1.width / 2, a1.y + a1.height / 2, RuveTextCursor, DS_DRAG_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shapeAt(c.x, c.y), c.shape) << c.what;
    EXPECT_EQ(ds().dragStatus, c.status) << c.what;
  }
  // Points at the edge again, because the loop's last case, inside a cell, left the status at
  // DS_DRAG_NONE.
  shapeAt(a1.x + a1.width - 1, a1.y + a1.height / 2);
  EXPECT_EQ(ds().dragColumn, 0);
  EXPECT_TRUE(ds().pressTableUrect && FmURectIsCell(ds().pressTableUrect));
  // The second cell's left edge resizes the first column.
  const FmRectangle b1 = cellRect("b1");
  shapeAt(b1.x, b1.y + b1.height / 2);
  EXPECT_EQ(ds().dragStatus, DS_DRAG_COLUMN_EDGE);
  EXPECT_EQ(ds().dragColumn, 0);
  // A held button keeps the shape; a view-only document shows the default over tables.
  ds().buttonDown = true;
  // Over text the shape would be the text cursor; the left-right one is left from the cell edge
  // just visited.
  EXPECT_EQ(shapeAt(gx + 5, gy + 5), RuveLeftRightCursor);
  ds().buttonDown = false;
  wp->viewOnly = true;
  EXPECT_EQ(shapeAt(a1.x + a1.width - 1, a1.y + a1.height / 2), RuveWPDefaultCursor);
  wp->viewOnly = false;
  // Drawing a new frame: the crosshair everywhere.
  ds().newFrameMode = true;
  EXPECT_EQ(shapeAt(gx + 5, gy + 5), RuveCrosshairCursor);
  EXPECT_EQ(ds().dragStatus, DS_DRAG_BOTTOM_RIGHT);
  EXPECT_EQ(DsPointerShapeFromDragStatus(wp), RuveCrosshairCursor);
  ds().newFrameMode = false;
}

TEST_F(PointerTest, ThePointerIsInsideOnlyAwayFromTheCornerAndWithinTheWindow) {
  readFlow(para("Text."), "", kLetter);
  show();
  redraw();
  GdkDisplay* display = gdk_display_get_default();
  int ox, oy;
  // Warping takes screen coordinates, so the window's origin is added to each point.
  gdk_window_get_origin(ds().xWindow, &ox, &oy);
  struct Case {
    int x, y;
    bool inside;
  } cases[] = {{0, 0, false}, {100, 120, true}, {ds().winWidth - 1, 10, true}};
  for (const Case& c : cases) {
    gdk_display_warp_pointer(display, gdk_screen_get_default(), ox + c.x, oy + c.y);
    // Waits until the display has handled the warp; otherwise the query could still see the old
    // position.
    gdk_display_sync(display);
    int x, y;
    EXPECT_EQ(DsQueryPointer(wp, &x, &y), c.inside) << c.x << "," << c.y;
    if (c.inside) {
      EXPECT_EQ(x, c.x);
    }
  }
}

}  // namespace
