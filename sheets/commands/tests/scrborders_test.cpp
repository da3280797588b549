// Borders and shades drawn on the window, read back from a pixmap: shared edges
// once, thin lines under thick corners, double-line caps, edges under overflowing
// text and shaded cells. Runs under an X display (skipped without one).
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <unistd.h>

#include <cstdlib>

#include "attrpool.h"
#include "cellput.h"
#include "colortab.h"
#include "kvutils.h"
#include "objtable.h"
#include "scrborders.h"
#include "shadeblk.h"
#include "sheetdoc.h"
#include "sheetstore.h"

namespace {

// GDK on DISPLAY, opened once; an X server busy with other test programs may refuse
// a first connection, so it is tried for a few seconds.
bool displayOpen() {
  static const bool open = [] {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return false;
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (gdk_init_check(nullptr, nullptr)) return true;
      usleep(100 * 1000);
    }
    return false;
  }();
  return open;
}

#define REQUIRE_DISPLAY()                                                             \
  do {                                                                                \
    if (!displayOpen()) {                                                             \
      if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no X display on DISPLAY";     \
      GTEST_SKIP() << "no X display (DISPLAY unset)";                                 \
    }                                                                                 \
  } while (0)

constexpr int kW = 200, kH = 80;

// A 3 x 3 grid of 40 x 12 pixel cells from (10, 10) on a white pixmap: vertical
// edges at x = 9 + 40k, horizontal edges at y = 9 + 12r.
struct Screen {
  SheetDoc d;
  SSX* ctx = d.ctx;
  GdkPixmap* pixmap = nullptr;
  GdkGC* gc = nullptr;
  SSScreenGrid grid;
  int widths[3] = {5, 5, 5}, heights[3] = {12, 12, 12};

  Screen() {
    SSSetDefaultColors(ctx, &ctx->doc->colorMap);
    pixmap = gdk_pixmap_new(gdk_get_default_root_window(), kW, kH, -1);
    gc = gdk_gc_new(pixmap);
    const SSDrawTarget target{pixmap, gc, KvBlackPixel(), KvWhitePixel()};
    ssSetDrawTarget(ctx, &target);
    kvSetForeground(nullptr, gc, KvWhitePixel());
    kvFillRectangle(nullptr, pixmap, gc, 0, 0, kW, kH);
    kvSetState(nullptr, gc, KvBlackPixel(), KvWhitePixel(), GDK_COPY, ~0UL);
    grid.rows = {0, 1, 2};
    grid.cols = {0, 1, 2};
    grid.colWidths = {5, 5, 5};
    grid.rowHeights = {12, 12, 12};
    grid.x0 = grid.y0 = 10;
    grid.overflow.assign(9, 0);
    ssSetScreenGrid(ctx, &grid);
  }
  ~Screen() {
    ssSetScreenGrid(ctx, nullptr);
    ssSetDrawTarget(ctx, nullptr);
    g_object_unref(gc);
    g_object_unref(pixmap);
  }
  // Gives the cell at (col, row) the four sides: top, bottom, left, right types.
  void sides(int col, int row, int top, int bottom, int left, int right) {
    const Coord at{row, int16_t(col), 0};
    uint32_t id = GetCell(ctx, col, row, 0);
    if (!id) id = PutCell(ctx, 2, &at, SS_KIND_NUMBER, 1, 0, 0, 0);
    const BorderSide s[4] = {{uint8_t(top), 0, 253, 0}, {uint8_t(bottom), 0, 253, 0}, {uint8_t(left), 0, 253, 0},
                             {uint8_t(right), 0, 253, 0}};
    ssSetCellBorders(ctx, CellPtr(ctx, id), s);
  }
  void draw(int r0, int c0, int nr, int nc, int check = 1) {
    grid.rebuilding = true;
    DspCellBorders(ctx, r0, c0, nr, nc, widths + c0, heights + r0, check);
    grid.rebuilding = false;
  }
  bool black(int x, int y) {
    GdkImage* image = gdk_drawable_get_image(pixmap, 0, 0, kW, kH);
    const bool b = gdk_image_get_pixel(image, x, y) == KvBlackPixel();
    g_object_unref(image);
    return b;
  }
  unsigned long pixel(int x, int y) {
    GdkImage* image = gdk_drawable_get_image(pixmap, 0, 0, kW, kH);
    const unsigned long p = gdk_image_get_pixel(image, x, y);
    g_object_unref(image);
    return p;
  }
};

TEST(ScreenBorders, ASharedEdgeIsDrawnOnceWithTheWinningLine) {
  REQUIRE_DISPLAY();
  Screen s;
  s.sides(0, 0, 0, 0, 0, 2);   // A1: medium right
  s.sides(1, 0, 0, 0, 1, 0);   // B1: thin left
  s.draw(0, 0, 1, 2);
  // A medium line is two pixels: the edge's and the one before it.
  EXPECT_FALSE(s.black(47, 15));
  EXPECT_TRUE(s.black(48, 15));
  EXPECT_TRUE(s.black(49, 15));
  EXPECT_FALSE(s.black(50, 15));
  EXPECT_FALSE(s.black(9, 15));    // no other edge of A1
  EXPECT_FALSE(s.black(89, 15));
}

TEST(ScreenBorders, AThinLineStartsEarlierUnderAThickCorner) {
  REQUIRE_DISPLAY();
  for (int top : {3, 1}) {
    Screen s;
    s.sides(0, 0, top, 0, 0, 0);   // A1's top meets B1's left edge at its corner
    s.sides(1, 0, 0, 0, 1, 0);
    s.draw(0, 1, 1, 1);            // only B1 is drawn
    EXPECT_EQ(s.black(49, 8), top == 3) << top;
    EXPECT_TRUE(s.black(49, 9));
    EXPECT_FALSE(s.black(49, 7));
  }
}

TEST(ScreenBorders, DoubleLinesCloseTheirCornersWithACap) {
  REQUIRE_DISPLAY();
  for (int top : {5, 0}) {
    Screen s;
    s.sides(0, 0, top, 0, 0, 5);   // A1: double right, double top or none
    s.draw(0, 0, 1, 2);
    // The double line: two lines with the background between them.
    EXPECT_TRUE(s.black(48, 15));
    EXPECT_FALSE(s.black(49, 15));
    EXPECT_TRUE(s.black(50, 15));
    // One double line meets it at the top: a three-pixel cap one pixel above.
    EXPECT_EQ(s.black(50, 8), top == 5) << top;
  }
}

TEST(ScreenBorders, NoLeftLineUnderOverflowingText) {
  REQUIRE_DISPLAY();
  for (int check : {1, 0}) {
    Screen s;
    s.sides(1, 0, 0, 0, 1, 0);   // B1: thin left
    s.grid.overflow[1] = 2;       // B1 is crossed by text from A1
    s.draw(0, 0, 1, 2, check);
    EXPECT_EQ(s.black(49, 15), check == 0) << check;
  }
  SheetDoc d;
  EXPECT_EQ(CanDrawBorder(d.ctx, 0, 0, 1), 1);   // no window: nothing refused
}

TEST(ScreenBorders, AShadedCellIsFilled) {
  REQUIRE_DISPLAY();
  Screen s;
  const Coord c3{2, 2, 0};
  const ShadeRecord red{1, 6, 254, 0};
  ssSetCellShade(s.ctx, CellPtr(s.ctx, PutCell(s.ctx, 2, &c3, SS_KIND_NUMBER, 1, 0, 0, 0)), &red);
  s.grid.rebuilding = true;
  DrawCellShades(s.ctx, 0, 0, 3, 3, s.widths, s.heights);
  s.grid.rebuilding = false;
  const unsigned long redPixel = KvPixelFromCMYK(0, 255, 255, 0, 255);
  EXPECT_EQ(SSPixelFromCMYK(s.ctx, 0, 0, 0, 255), KvBlackPixel());   // pure black is the widget's
  EXPECT_EQ(s.pixel(100, 40), redPixel);
  EXPECT_EQ(s.pixel(90, 34), redPixel);       // the cell's first pixel
  EXPECT_EQ(s.pixel(60, 40), KvWhitePixel()); // B3 is not shaded
  // A repaint of the damaged cell redraws its shade and asks for the rest.
  Rng damaged{};
  EXPECT_EQ(getDamagedBordersRng(s.ctx, &damaged), 0);
  const Rng cell{2, 2, 2, 0, 2, 0};
  RedrawPartScreen(s.ctx, &cell);
  EXPECT_EQ(s.pixel(100, 40), redPixel);
  ASSERT_EQ(s.grid.requests.size(), 4u);
  EXPECT_EQ(s.grid.requests[0].rfind("clear", 0), 0u);
  EXPECT_EQ(s.grid.requests[1], "grid 1 1 2 2");
  EXPECT_EQ(s.grid.requests[2], "texts 2 2 1 1");
}

}  // namespace
