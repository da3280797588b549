// Screenshots of a graphic's window: things drawn with drawScreen, the window grabbed
// with xwd and read back through netpbm, colours checked at pixels worked out from
// the geometry (document units at the zoom, then 40/3 device units a pixel).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cmaps.h"
#include "commandoutput.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geshell.h"
#include "gewindow.h"
#include "kvgc.h"

// Last: Xlib's macros would clash with the names above.
#include <gdk/gdkx.h>

namespace {

// The window's picture as a binary PPM, and the PNG beside it for a look.
struct Picture {
  int width = 0, height = 0;
  std::string rgb;
  unsigned at(int x, int y) const {
    const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
    return unsigned(uint8_t(rgb[i])) << 16 | unsigned(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  }
};

Picture grab(GE* ge, const std::string& png) {
  geFlushDisplay();
  const unsigned long xid = GDK_WINDOW_XID(static_cast<GtkWidget*>(ge->workWidget)->window);
  const std::string xwd = "xwd -silent -id " + std::to_string(xid);
  CommandOutput(xwd + " | xwdtopnm 2>/dev/null | pnmtopng > " + png);
  const std::string ppm = CommandOutput(xwd + " | xwdtopnm 2>/dev/null | ppmtoppm 2>/dev/null");
  Picture p;
  int maxval = 0, used = 0;
  if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &used) == 3 && maxval == 255)
    p.rgb = ppm.substr(size_t(used) + 1);
  return p;
}

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    ge = grMainInit(45, 0, 1);
    initGE(ge, 1);
    grDeviceInit(ge);
    ASSERT_TRUE(geOpenWindow(ge, 400, 300));
  }
  void TearDown() override {
    if (!ge) return;
    geCloseWindow(ge);
    grFreeGraphic(ge);
  }
  // A thing over a document box from the view's origin, filled with a colour of map 0.
  thing* add(int kind, int x0, int y0, int x1, int y1, int colour) {
    ThingAttr a = ge->defAttr;
    a.w[TA_FILL_FG] = colour;
    a.w[TA_FILL_TYPE] = 5;
    a.w[TA_FILL_PAT] = 1000;
    a.w[TA_SHADOW_TYPE] = 0;
    thing* t = makeThing(ge, kind, &a);
    initAttrFlags(ge, &t->attr);
    const int vx = ge->viewX, vy = ge->viewY;
    const Point frame[5] = {{vx + x0, vy + y0}, {vx + x1, vy + y0}, {vx + x1, vy + y1}, {vx + x0, vy + y1}, {vx + x0, vy + y0}};
    t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
    t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof frame)), nullptr};
    std::memcpy(t->paths[0].pts, frame, sizeof frame);
    t->npaths = 1;
    calcExtents(ge, t);
    tAddToPaintList(ge, t, -1, 0);
    return t;
  }
  // The screen colour of entry `colour` of map 0 as 0xRRGGBB.
  unsigned rgbOf(int colour) {
    const NamedColor& c = ge->cmaps[0].entries[colour];
    return unsigned(KvPixelFromCMYK(c.cyan, c.magenta, c.yellow, c.black, 255)) & 0xFFFFFF;
  }
  GE* ge = nullptr;
};

// Document units at zoom z to a pixel of the window.
int px(int units, int zoom) { return int(int64_t(units) * zoom / 1000 * 3 / 40); }

}  // namespace

TEST_F(Screenshot, FilledThingsLandOnTheirPixelsAtBothZooms) {
  add(RECTANGLE, 400, 400, 1600, 1200, 5);
  thing* e = add(ELLIPSE, 2000, 400, 3600, 2000, 9);
  static_cast<EllData*>(e->data)->endAngle = 3600;  // the whole ellipse
  for (int zoom : {1000, 2000}) {
    ge->zoomX = ge->zoomY = zoom;
    drawScreen(ge);
    const Picture p = grab(ge, ::testing::TempDir() + "gewindow_" + std::to_string(zoom) + ".png");
    ASSERT_EQ(p.width, 400) << "xwd and netpbm read the window";
    ASSERT_EQ(p.rgb.size(), size_t(400 * 300 * 3));
    // Inside the rectangle, a pixel off its edges, its fill colour.
    EXPECT_EQ(p.at(px(1000, zoom), px(800, zoom)), rgbOf(5)) << zoom;
    // The ellipse's centre has its colour; the box's corner, outside the ellipse, not.
    if (px(2800, zoom) < 400 && px(1200, zoom) < 300) {
      EXPECT_EQ(p.at(px(2800, zoom), px(1200, zoom)), rgbOf(9)) << zoom;
    }
    EXPECT_NE(p.at(px(2000, zoom) + 2, px(400, zoom) + 2), rgbOf(9)) << zoom;
    // Between the things the page shows.
    EXPECT_NE(p.at(px(1800, zoom), px(800, zoom)), rgbOf(5)) << zoom;
  }
}
