// Under a display: a floating region's ghost dragged over a grid drawn on a pixmap
// shows the region's pixels where it is, gives back what it covered where it was,
// stays inside its clip, and leaves the drawable as it was when it ends.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <array>
#include <cstdlib>

#include "kvghost.h"
#include "kvwindow.h"

namespace {

constexpr uint32_t kWhite = 0xffffff, kRed = 0xff0000, kBlue = 0x0000ff, kGreen = 0x00ff00;

class Ghost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
      if (std::getenv("KV_REQUIRE_DISPLAY")) FAIL() << "no X display";
      GTEST_SKIP() << "no X display";
    }
    pixmap = gdk_pixmap_new(gdk_get_default_root_window(), 100, 60, -1);
    fill(0, 0, 100, 60, kWhite);
  }
  void TearDown() override {
    if (pixmap) g_object_unref(pixmap);
  }
  void fill(int x, int y, int w, int h, uint32_t rgb) {
    GdkGC* gc = gdk_gc_new(pixmap);
    GdkColor c{0, guint16(((rgb >> 16) & 0xff) * 257), guint16(((rgb >> 8) & 0xff) * 257), guint16((rgb & 0xff) * 257)};
    gdk_gc_set_rgb_fg_color(gc, &c);
    gdk_draw_rectangle(pixmap, gc, TRUE, x, y, w, h);
    g_object_unref(gc);
  }
  uint32_t at(int x, int y) {
    GdkImage* image = gdk_drawable_get_image(pixmap, x, y, 1, 1);
    const uint32_t v = gdk_image_get_pixel(image, 0, 0) & 0xffffff;
    g_object_unref(image);
    return v;
  }
  GdkPixmap* pixmap = nullptr;
};

}  // namespace

TEST_F(Ghost, DraggedRegionShowsAtTheNewPlaceAndGivesBackTheOld) {
  // The grid is (10, 10) to (90, 50); a green cell at (45, 25) lies in the way.
  fill(45, 25, 5, 5, kGreen);
  // The region 20 x 10 pels shown red at the grid's corner, as the lift leaves it.
  fill(10, 10, 20, 10, kRed);
  KvGhost g{};
  g.width = 20, g.height = 10, g.clipX = 10, g.clipY = 10, g.clipW = 80, g.clipH = 40;
  KvMoveRegion(pixmap, 0, &g, 10, 10);
  ASSERT_NE(g.handle, 0);
  EXPECT_EQ(at(15, 15), kRed);
  // The drag's press paints the lifted place with the background and starts again:
  // from now on that background is what the ghost covers there.
  fill(10, 10, 20, 10, kBlue);
  KvMoveRegion(pixmap, 0, &g, 10, 10);
  EXPECT_EQ(at(15, 15), kRed);

  KvMoveRegion(pixmap, 1, &g, 40, 20);
  EXPECT_EQ(at(15, 15), kBlue) << "the old place is as it was before the ghost";
  EXPECT_EQ(at(29, 19), kBlue);
  EXPECT_EQ(at(40, 20), kRed);
  EXPECT_EQ(at(47, 27), kRed) << "the ghost covers the green cell";
  EXPECT_EQ(at(59, 29), kRed);
  EXPECT_EQ(at(60, 30), kWhite);
  EXPECT_EQ((std::array<int, 4>{g.x, g.y, g.w, g.h}), (std::array<int, 4>{40, 20, 20, 10}));

  // Partly beyond the grid: only the part inside the clip is drawn and kept.
  KvMoveRegion(pixmap, 1, &g, 80, 45);
  EXPECT_EQ(at(47, 27), kGreen) << "the covered cell comes back";
  EXPECT_EQ(at(40, 20), kWhite);
  EXPECT_EQ(at(85, 47), kRed);
  EXPECT_EQ(at(95, 47), kWhite) << "right of the clip";
  EXPECT_EQ(at(85, 52), kWhite) << "below the clip";

  // Ending gives back what lay under and forgets the ghost.
  KvMoveRegion(pixmap, 2, &g, 0, 0);
  EXPECT_EQ(g.handle, 0);
  EXPECT_EQ(at(85, 47), kWhite);
  EXPECT_EQ(at(15, 15), kBlue);
  EXPECT_EQ(at(47, 27), kGreen);
  // Moving or ending a ghost that is not started draws nothing.
  KvMoveRegion(pixmap, 1, &g, 10, 10);
  KvMoveRegion(pixmap, 2, &g, 10, 10);
  EXPECT_EQ(at(15, 15), kBlue);
}
