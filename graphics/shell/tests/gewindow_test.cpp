// Screenshots of a graphic's window: things drawn with drawScreen, the window grabbed
// with xwd and read back through netpbm, colours checked at pixels worked out from
// the geometry (document units at the zoom, then 40/3 device units a pixel).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "chart.h"
#include "series.h"
#include "cmaps.h"
#include "commandoutput.h"
#include "cvt_text.h"
#include "cvtprim.h"
#include "cvtstate.h"
#include "cvtutl2.h"
#include "fontsuite.h"
#include "gedoc.h"
#include "gedevice.h"
#include "gedraw.h"
#include "gehooks.h"
#include "geinset.h"
#include "geinsetsvc.h"
#include "geshell.h"
#include "gewindow.h"
#include "geedit.h"
#include "gelayers.h"
#include "gepage.h"
#include "kvfontsetup.h"
#include "kvgc.h"
#include "gefilledbox.h"

// Last: it brings Xlib's macros, which would clash with the names above.
#include "gewindowfixture.h"

namespace {

// Whether a pixel lies on a boundary of a picture: its 5 x 5 neighbourhood holds
// more than one colour.
bool onBoundary(const Picture& p, int x, int y) {
  const unsigned c = p.at(x, y);
  for (int dy = -2; dy <= 2; dy++)
    for (int dx = -2; dx <= 2; dx++) {
      const int u = x + dx, v = y + dy;
      if (u >= 0 && v >= 0 && u < p.width && v < p.height && p.at(u, v) != c) return true;
    }
  return false;
}

// Whether a column of a picture holds a dark pixel between two rows.
bool darkInColumn(const Picture& p, int x, int y0, int y1) {
  for (int y = y0; y <= y1; y++)
    if ((p.at(x, y) & 0xFF) < 0x80) return true;
  return false;
}

std::string hex(unsigned rgb) {
  char b[8];
  std::snprintf(b, sizeof b, "#%06X", rgb & 0xFFFFFF);
  return b;
}

class Screenshot : public GraphicWindowTest {
 protected:
  Screenshot() : GraphicWindowTest(45) {}
  // A thing over a document box from the view's origin, filled with a colour of map 0,
  // put on the page.
  thing* add(int kind, int x0, int y0, int x1, int y1, int colour) {
    thing* t = make(kind, x0, y0, x1, y1, colour);
    tAddToPaintList(ge, t, -1, 0);
    return t;
  }
  thing* make(int kind, int x0, int y0, int x1, int y1, int colour) { return filledBox(ge, kind, x0, y0, x1, y1, colour); }
  // The whole screen drawn and grabbed (kept as a PNG under the name for a look).
  Picture screen(const std::string& name) {
    drawScreen(ge);
    Picture p = grabGraphicWindow(ge, ::testing::TempDir() + "gewindow_" + name + ".png");
    EXPECT_EQ(p.rgb.size(), size_t(400 * 300 * 3)) << "xwd and netpbm read the window";
    return p;
  }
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
    const Picture p = grabGraphicWindow(ge, ::testing::TempDir() + "gewindow_" + std::to_string(zoom) + ".png");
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

TEST_F(Screenshot, ShadowsAndGuides) {
  // A background drop shadow and a background emboss, both 200 mils down and right in colour 9.
  for (const auto& [x0, kind] : {std::pair{400, 1}, std::pair{2400, 3}}) {
    thing* t = add(RECTANGLE, x0, 400, x0 + 1200, 1200, 5);
    const int shadow[4][2] = {{TA_SHADOW_TYPE, kind}, {TA_SHADOW_X, 200}, {TA_SHADOW_Y, 200}, {TA_SHADOW_COLOR, 9}};
    for (const auto& w : shadow) t->attr.w[w[0]] = w[1];
    calcExtents(ge, t);
  }
  const Picture p = screen("shadows");
  ASSERT_FALSE(p.rgb.empty());
  const int z = 1000;
  // The drop shadow shows below and right of the thing, which covers the rest of it.
  EXPECT_EQ(p.at(px(1700, z), px(1300, z)), rgbOf(9));
  EXPECT_EQ(p.at(px(1000, z), px(800, z)), rgbOf(5));
  EXPECT_NE(p.at(px(300, z), px(300, z)), rgbOf(9));
  // The emboss: its shadow at (+dx, +dy), a washed-out copy at (-dx, -dy).
  EXPECT_EQ(p.at(px(3700, z), px(1300, z)), rgbOf(9));
  const unsigned washed = p.at(px(2300, z), px(300, z));
  EXPECT_NE(washed, rgbOf(9));
  EXPECT_NE(washed, p.at(px(2000, z), px(2000, z))) << "not the page";
  // The guides are drawn in xor: twice leaves the picture as it was. Redraws of
  // exposes are held off meanwhile (drawing suspended), so that only the guides change it.
  ge->drawFlags |= 0x02;
  gr_init_guides(ge);
  drawGuides(ge, ge->winRect, 1, 1, 0, 0);
  const Picture once = grabGraphicWindow(ge, ::testing::TempDir() + "gewindow_guides.png");
  EXPECT_TRUE(once.rgb != p.rgb) << "the guides show";
  drawGuides(ge, ge->winRect, 1, 1, 0, 0);
  EXPECT_TRUE(grabGraphicWindow(ge, ::testing::TempDir() + "gewindow_noguides.png").rgb == p.rgb) << "and go again";
  ge->drawFlags &= uint8_t(~0x02);
}

TEST_F(Screenshot, APageRenderedAsAnInsetMatchesThePageDrawnDirectly) {
  add(RECTANGLE, 400, 400, 1600, 1200, 5);
  add(RECTANGLE, 2000, 1200, 3600, 2400, 9);
  // An inset draws the page's things without the editor's marks (the page's and
  // margins' frames, the desk): the window drawn without them is what it matches.
  ge->drawMode |= kGeDrawShow;
  const Picture direct = screen("direct");
  ge->drawMode &= uint8_t(~kGeDrawShow);
  ASSERT_FALSE(direct.rgb.empty());
  EXPECT_FALSE(direct.rgb == screen("marked").rgb) << "the marks show in the editor";
  const int32_t zoom = ge->zoomX, viewX = ge->viewX, viewY = ge->viewY;
  const int32_t width = ge->winRect[2] - ge->winRect[0] + 1, height = ge->winRect[3] - ge->winRect[1] + 1;
  // The window's own area of the page, at the window's zoom, clipped to fit.
  const InsetSource source{1, 1, viewX - ge->pageOriginX, viewY - ge->pageOriginY, width, height};
  HostInsetData inset{};
  inset.dest[2] = inset.clip[2] = width;
  inset.dest[3] = inset.clip[3] = height;
  inset.xScale = inset.yScale = 1000;
  inset.clear = true;
  auto* widget = ge->workWidget;
  // Straight into the window, and off screen first.
  for (bool directly : {true, false}) {
    inset.drawDirect = directly;
    GrFillRect(ge, 1, 0, 0, width, height, 3, 1, ge->cmaps, 0, 0, 0, 0, nullptr);  // the desk over all
    GERenderInset(ge, widget, &inset, &source);
    const Picture drawn = grabGraphicWindow(ge, ::testing::TempDir() + "gewindow_inset.png");
    EXPECT_TRUE(drawn.rgb == direct.rgb) << "pixel for pixel, directly " << directly;
  }
  // The off-screen image alone holds the same pixels.
  KvInsetImage image{};
  ASSERT_EQ(geInsetCreateImage(ge, widget, &inset, &source, &image), 0);
  EXPECT_EQ(image.width, width);
  // The pixels the page's drawing covers: the whole window but its last part pixel.
  int w = 0, h = 0;
  gdk_drawable_get_size(GDK_DRAWABLE(image.pixmap), &w, &h);
  ASSERT_EQ(w, px(width - 1, 1000));
  ASSERT_EQ(h, 300);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(
      nullptr, GDK_DRAWABLE(image.pixmap), gtk_widget_get_colormap(static_cast<GtkWidget*>(widget)), 0, 0, 0, 0, w, h);
  ASSERT_NE(pixbuf, nullptr);
  size_t differ = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const guchar* p = gdk_pixbuf_get_pixels(pixbuf) + y * gdk_pixbuf_get_rowstride(pixbuf) + x * 3;
      differ += (unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]) != direct.at(x, y);
    }
  g_object_unref(pixbuf);
  EXPECT_EQ(differ, 0u) << "pixels of the image unlike the screen's";
  // A value of the image names it until it is destroyed.
  const KelData value = KvMakeInsetImageData(&image);
  KvInsetImage back{};
  EXPECT_EQ(extractInsetImageFromDataPtr(value, &back), 0);
  EXPECT_EQ(back.pixmap, image.pixmap);
  KvDestroyInsetImage(&image);
  EXPECT_EQ(extractInsetImageFromDataPtr(value, &back), 1);
  KvFreeData(value);
  inset.drawDirect = false;
  // Scaled to fit the right half with its aspect kept: half the size from the
  // destination's corner, and the view as it was.
  struct Case {
    int scaleMode;
    bool keepAspect, centre;
    int32_t destWidth, destHeight;
    double wantZoom;
    int32_t left, top;  // where the page's view corner lands, in pixels
  } cases[] = {
      {1, true, false, width / 2, height, 0.5, 200, 0},
      {2, false, false, width * 2, height, 1.0, 200, 0},  // nothing clips: the given scale
      {1, true, true, width / 2, height, 0.5, 200, 75},   // centred down the column
  };
  for (const Case& c : cases) {
    GrFillRect(ge, 1, 0, 0, width, height, 3, 0, ge->cmaps, 0, 0, 0, 0, nullptr);  // paper over all
    inset.scaleMode = c.scaleMode, inset.keepAspect = c.keepAspect, inset.centre = c.centre;
    inset.dest[0] = inset.clip[0] = width / 2;
    inset.dest[2] = inset.clip[2] = c.destWidth;
    inset.dest[3] = inset.clip[3] = c.destHeight;
    GERenderInset(ge, widget, &inset, &source);
    const Picture half = grabGraphicWindow(ge, ::testing::TempDir() + "gewindow_inset_half.png");
    auto at = [&](int units_x, int units_y) {
      return half.at(c.left + int(units_x * c.wantZoom * 3 / 40), c.top + int(units_y * c.wantZoom * 3 / 40));
    };
    EXPECT_EQ(at(1000, 800), rgbOf(5)) << c.scaleMode << c.centre;
    EXPECT_EQ(at(2200, 1400), rgbOf(9)) << c.scaleMode << c.centre;
    EXPECT_NE(at(1800, 800), rgbOf(5)) << c.scaleMode << c.centre;
    EXPECT_NE(half.at(px(1000, 1000), px(800, 1000)), rgbOf(5)) << "the left half is not drawn";
    EXPECT_EQ(ge->zoomX, zoom);
    EXPECT_EQ(ge->viewX, viewX);
    EXPECT_EQ(ge->workWidget, widget);
  }
  // An empty destination draws nothing at all.
  const Picture before = grabGraphicWindow(ge, ::testing::TempDir() + "gewindow_inset_before.png");
  inset.dest[2] = 0;
  GERenderInset(ge, widget, &inset, &source);
  EXPECT_TRUE(grabGraphicWindow(ge, ::testing::TempDir() + "gewindow_inset_after.png").rgb == before.rgb);
}

TEST_F(Screenshot, InsetDefaultsTakeTheWidgetsSize) {
  InsetOptions o{};
  EXPECT_EQ(grSetInsetDefaults(ge, &o), 0) << "no widget";
  EXPECT_EQ(o.dest[2], 0);
  o.widget = ge->workWidget;
  o.given = kOptDest << 3;  // the height alone given
  o.dest[3] = 999;
  ASSERT_EQ(grSetInsetDefaults(ge, &o), 1);
  EXPECT_EQ(o.dest[0], 0);
  EXPECT_EQ(o.dest[2], 400 * 40 / 3);
  EXPECT_EQ(o.dest[3], 999);
  EXPECT_EQ(o.clip[2], o.dest[2]);
  EXPECT_EQ(o.clip[3], 999);
  EXPECT_EQ(o.clearMode, 2);
  EXPECT_EQ(o.scaleMode, 1);
  EXPECT_TRUE(o.keepAspect);
  EXPECT_EQ(o.xScale, 1000);
  EXPECT_EQ(o.volume, 50);
  EXPECT_FALSE(o.audioOn);
  EXPECT_EQ(o.source[2], ge->printInfo.pageWidth);
}

TEST(ScreenshotWithoutWindow, DrawsNothing) {
  GE* ge = grMainInit(46, 0, 1);
  initGE(ge, 1);
  ge->shell = nullptr;
  drawScreen(ge);  // no window, no device: nothing to draw into, and no crash
  EXPECT_EQ(ge->eraseCount, 0);
  grFreeGraphic(ge);
}

TEST_F(Screenshot, ImageMagickDrawsTheSameShapesButForBoundaries) {
  add(RECTANGLE, 400, 400, 1600, 1200, 5);
  thing* e = add(ELLIPSE, 2000, 400, 3600, 2000, 9);
  static_cast<EllData*>(e->data)->endAngle = 3600;
  const Picture ours = screen("ours");
  ASSERT_FALSE(ours.rgb.empty());
  // The same shapes at 75 dpi: the rectangle from 30, 30 to 120, 90 and the ellipse
  // in 150, 30 to 270, 150, black outlines of one pixel, on the page's white.
  const std::string draw = "convert -size 400x300 xc:white +antialias -strokewidth 1 -stroke black -fill '" + hex(rgbOf(5)) +
                           "' -draw 'rectangle 30,30 120,90' -fill '" + hex(rgbOf(9)) +
                           "' -draw 'ellipse 210,90 60,60 0,360' -depth 8 ppm:-";
  const Picture theirs = readPpm(CommandOutput(draw));
  ASSERT_EQ(theirs.rgb.size(), ours.rgb.size()) << "ImageMagick ran";
  int differing = 0, inside = 0;
  // The shapes' area; the margin frame along the window's top and left and the page's
  // edge at its right are ours alone.
  for (int y = 5; y < 200; y++)
    for (int x = 5; x < 300; x++) {
      if (ours.at(x, y) == theirs.at(x, y)) continue;
      differing++;
      if (!onBoundary(theirs, x, y)) inside++;
    }
  EXPECT_EQ(inside, 0) << differing << " pixels differ";
}


TEST_F(Screenshot, PageFramesAndTheGrid) {
  const GePrintInfo& print = ge->printInfo;
  // The page's corner 1000 units into the window; a grid line every 1000 units from
  // the printable area's corner.
  ge->viewX = print.pageX - 1000;
  ge->viewY = print.pageY - 1000;
  ge->cvt.gridSpacing = 1000;
  ge->textBoxPrefs |= 0x02;
  const Picture p = screen("page");
  ASSERT_FALSE(p.rgb.empty());
  const int z = 1000;
  const int left = px(1000, z), marginLeft = px(1000 + print.margins[0], z), top = px(1000 + print.margins[1], z);
  // The page frame, the margin frame (dotted) and the desk left of the page.
  EXPECT_TRUE(darkInColumn(p, left, left + 10, 290));
  EXPECT_TRUE(darkInColumn(p, marginLeft, top + 10, 290));
  EXPECT_NE(p.at(left - 10, 150), 0xFFFFFFu) << "the desk is grey";
  // Grid lines one spacing after the margin, none halfway between.
  const int grid = px(1000 + print.margins[0] + 1000, z), between = px(1000 + print.margins[0] + 500, z);
  EXPECT_TRUE(darkInColumn(p, grid, top + 10, top + 60));
  EXPECT_FALSE(darkInColumn(p, between, top + 10, top + 60));
}

TEST_F(Screenshot, ImagesOfOneEightAndTwentyFourBits) {
  // An 8-bit image of two by two entries of map 0, a 1-bit row of eight pixels, the
  // first four set, and a 24-bit row of a red and a blue pixel.
  struct Picture8 {
    int depth, width, height, rowBytes;
    std::vector<uint8_t> pixels;
    int x0;
  } images[] = {{8, 2, 2, 2, {5, 9, 9, 5}, 400}, {1, 8, 1, 2, {0xF0, 0x00}, 2000},
                {24, 2, 1, 6, {255, 0, 0, 0, 0, 255}, 3200}};
  for (const Picture8& im : images) {
    thing* t = add(IMAGE, im.x0, 400, im.x0 + 800, 1200, 0);
    auto* d = static_cast<ImageData*>(t->data);
    d->corners = t->paths[0];  // the image's corners are its outline
    gfree(ge, t->paths);
    t->paths = nullptr;
    t->npaths = 0;
    d->depth = im.depth, d->width = im.width, d->height = im.height, d->rowBytes = im.rowBytes;
    d->pixels = static_cast<uint8_t*>(gloc(ge, im.pixels.size()));
    std::memcpy(d->pixels, im.pixels.data(), im.pixels.size());
    d->cmapNumber = 0;
    calcExtents(ge, t);
  }
  const Picture p = screen("images");
  ASSERT_FALSE(p.rgb.empty());
  // Each image pixel covers 400 units (30 pixels) of the 8-bit image, 100 (7.5) of
  // the 1-bit one, whose set bits are black and clear ones white.
  const struct {
    int x, y;
    unsigned rgb;
  } expected[] = {{600, 600, rgbOf(5)},  {1000, 600, rgbOf(9)},    {600, 1000, rgbOf(9)},
                  {1000, 1000, rgbOf(5)}, {2150, 800, 0x000000u}, {2650, 800, 0xFFFFFFu},
                  {3400, 800, 0xFF0000u}, {3800, 800, 0x0000FFu}};
  for (const auto& e : expected) EXPECT_EQ(p.at(px(e.x, 1000), px(e.y, 1000)), e.rgb) << e.x << "," << e.y;
}

TEST_F(Screenshot, AnArrowheadAtTheLinesEnd) {
  thing* t = add(POLYLINE, 400, 1000, 2400, 1000, 0);
  t->paths[0].npts = 2;  // from (400, 1000) to (2400, 1000)
  t->paths[0].pts[1] = {ge->viewX + 2400, ge->viewY + 1000};
  t->attr.w[TA_FILL_TYPE] = t->attr.w[TA_FILL_PAT] = 0;
  t->attr.w[TA_R_ARROW] = 1;
  t->attr.w[TA_L_ARROW] = 0;
  calcExtents(ge, t);
  const Picture p = screen("arrow");
  ASSERT_FALSE(p.rgb.empty());
  // An arrowhead 180 mils long (13 pixels) spreads beside the line behind its tip;
  // the start has none.
  const int y = px(1000, 1000);
  EXPECT_TRUE(darkInColumn(p, px(2400 - 150, 1000), y + 2, y + 3)) << "beside the arrowhead's back";
  EXPECT_FALSE(darkInColumn(p, px(2400 - 150, 1000), y + 8, y + 12)) << "beyond its width";
  EXPECT_FALSE(darkInColumn(p, px(400 + 150, 1000), y + 2, y + 3)) << "beside the start";
  EXPECT_FALSE(darkInColumn(p, px(2400 - 600, 1000), y + 2, y + 3)) << "beside the middle";
}

TEST_F(Screenshot, RoundedCornersPolygonsGroupsAndLocalShadows) {
  thing* rounded = add(RECTANGLE, 400, 400, 1600, 1200, 5);
  auto* r = static_cast<RectData*>(rounded->data);
  r->radiusX = r->radiusY = 300;
  thing* diamond = add(REGULAR_POLY, 2000, 400, 3200, 1600, 9);
  static_cast<EllData*>(diamond->data)->sides = 4;
  thing* group = makeThing(ge, GROUP, nullptr);
  tAddToGroup(ge, group, make(RECTANGLE, 400, 2000, 1000, 2600, 5), -1);
  tAddToGroup(ge, group, make(RECTANGLE, 1200, 2000, 1800, 2600, 9), -1);
  calcExtents(ge, group);
  tAddToPaintList(ge, group, -1, 0);
  thing* shadowed = add(RECTANGLE, 2400, 2000, 3200, 2600, 5);
  const int shadow[4][2] = {{TA_SHADOW_TYPE, 2}, {TA_SHADOW_X, 200}, {TA_SHADOW_Y, 200}, {TA_SHADOW_COLOR, 9}};
  for (const auto& w : shadow) shadowed->attr.w[w[0]] = w[1];
  calcExtents(ge, shadowed);
  const Picture p = screen("kinds");
  ASSERT_FALSE(p.rgb.empty());
  const unsigned page = p.at(px(1800, 1000), px(1800, 1000));
  const struct {
    const char* what;
    int x, y;
    unsigned rgb;
  } expected[] = {
      {"the rounded rectangle's middle", 1000, 800, rgbOf(5)},
      {"its side beside a corner", 400 + 310, 400 + 15, rgbOf(5)},
      {"its corner, rounded off", 400 + 30, 400 + 30, page},
      {"the four-sided polygon's centre", 2600, 1000, rgbOf(9)},
      {"its box's corner, outside it", 2000 + 60, 400 + 60, page},
      {"the group's first member", 700, 2300, rgbOf(5)},
      {"its second", 1500, 2300, rgbOf(9)},
      {"the thing over its local shadow", 3100, 2500, rgbOf(5)},
      {"the shadow beyond it", 3300, 2700, rgbOf(9)},
      {"the shadow's offset left clear", 2450, 2700, page},
  };
  for (const auto& e : expected) EXPECT_EQ(hex(p.at(px(e.x, 1000), px(e.y, 1000))), hex(e.rgb)) << e.what;
}

TEST_F(Screenshot, TextBoxesAreDrawnByTheTextEngineAtBothZooms) {
  ThingAttr a;
  ASSERT_TRUE(suiteTexts(&a));
  CvtState st{};
  st.textScale = st.vertFieldScale = 1;
  thing* t = CvtCreateTextObject(ge, &st, {400, 1000}, &a, 3, "HIH", 0, 0);
  ASSERT_NE(t, nullptr);
  const Extent e = t->extent;
  int widths[2] = {};
  Picture plain;
  for (int z : {1000, 2000}) {
    ge->zoomX = ge->zoomY = z;
    const Picture p = screen("text" + std::to_string(z));
    if (z == 1000) plain = p;
    ASSERT_FALSE(p.rgb.empty());
    // The text's ink, in the text's colour, lies within the box at the zoom.
    const int x0 = px(e.left - ge->viewX, z), y0 = px(e.top - ge->viewY, z);
    const int x1 = std::min(px(e.right - ge->viewX, z), 399), y1 = std::min(px(e.bottom - ge->viewY, z), 299);
    int left = 400, right = -1, outside = 0;
    for (int y = 0; y < 300; y++)
      for (int x = 0; x < 400; x++) {
        if (p.at(x, y) != rgbOf(5)) continue;
        if (x < x0 - 1 || x > x1 + 1 || y < y0 - 1 || y > y1 + 1) {
          outside++;
          continue;
        }
        left = std::min(left, x), right = std::max(right, x);
      }
    EXPECT_EQ(outside, 0) << z;
    ASSERT_GE(right, left) << "the text shows at zoom " << z;
    widths[z / 1000 - 1] = right - left + 1;
  }
  EXPECT_NEAR(widths[1], 2 * widths[0], 4) << "twice the size at twice the zoom";
  // A local drop shadow 80 mils down and right: the text engine draws the shadow copy's
  // shadow pass only, under the text.
  ge->zoomX = ge->zoomY = 1000;
  const int shadow[4][2] = {{TA_SHADOW_TYPE, 2}, {TA_SHADOW_X, 80}, {TA_SHADOW_Y, 80}, {TA_SHADOW_COLOR, 9}};
  for (const auto& w : shadow) taSet(static_cast<TextboxData*>(t->data)->children[0]->attr, w[0], w[1]);
  for (const auto& w : shadow) taSet(t->attr, w[0], w[1]);
  const Picture shadowed = screen("textshadow");
  int shadowLeft = 400, textLeft = 400;
  for (int y = 0; y < 300; y++)
    for (int x = 0; x < 400; x++) {
      if (shadowed.at(x, y) == rgbOf(9)) shadowLeft = std::min(shadowLeft, x);
      if (shadowed.at(x, y) == rgbOf(5)) textLeft = std::min(textLeft, x);
    }
  ASSERT_LT(shadowLeft, 400) << "the shadow shows";
  int covered = 0;
  for (int y = 0; y < 300; y++)
    for (int x = 0; x < 400; x++) covered += plain.at(x, y) == rgbOf(5) && shadowed.at(x, y) != rgbOf(5);
  EXPECT_EQ(covered, 0) << "the text lies over its shadow";
  EXPECT_NEAR(shadowLeft - textLeft, px(80, 1000), 1);
  // Without the window's drawable no text is drawn: a text box alone leaves the page as it is.
  ge->zoomX = ge->zoomY = 1000;
  geInstallHooks(geNoEditorHooks());
  const Picture none = screen("textnone");
  for (int x = 0; x < 400; x++) EXPECT_NE(none.at(x, px(e.top - ge->viewY, 1000) + 20), rgbOf(5));
}

TEST_F(Screenshot, ChartBarsLineVerticesAndLegendSamples) {
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  ASSERT_EQ(KvHostFontSetup(), 1);
  geInstallEditorHooks();
  ge->zoomX = ge->zoomY = 1000;
  const int colours[2] = {5, 9};
  const double values[2][3] = {{30, 70, 50}, {60, 20, 40}};
  for (int type : {2, 10, 0}) {
    SCOPED_TRACE(type);
    while (ge->chartCount > 0) grDeleteChartFromList(ge, ge->chartCount - 1);
    GroupData* page = geMembers(ge->paintList);
    while (page->count > 0) removeFromGroup(ge, ge->paintList, page->count - 1);
    ge->charts = static_cast<Chart*>(regloc(ge, ge->charts, sizeof(Chart)));
    ge->chartCount = 1;
    Chart& c = ge->charts[0];
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    const int32_t frame[4] = {ge->viewX, ge->viewY, ge->viewX + 3999, ge->viewY + 2999};
    std::memcpy(c.frame, frame, sizeof frame);
    c.defaultAttr = ge->defAttr;
    c.defaultAttr.w[TA_SHADOW_TYPE] = 0;
    setChartDefaults(ge, &c);
    c.kind = 1;
    c.legend.vertAlign = 1;
    c.yAxes[0].autoMin = c.yAxes[0].autoMax = 0, c.yAxes[0].min = 0, c.yAxes[0].max = 150;
    c.groups = static_cast<ChartGroup*>(gloc(ge, 2 * sizeof(ChartGroup)));
    std::memset(static_cast<void*>(c.groups), 0, 2 * sizeof(ChartGroup));
    c.groupCount = 2;
    for (int s = 0; s < 2; s++) {
      ChartGroup& g = c.groups[s];
      g.seriesType = unsigned(type);
      g.dataAttr = c.defaultAttr;
      g.dataAttr.w[TA_FILL_FG] = g.dataAttr.w[TA_LINE_FG] = colours[s];
      g.dataAttr.w[TA_FILL_TYPE] = type == 0 ? 0 : 5, g.dataAttr.w[TA_FILL_PAT] = type == 0 ? 0 : 1000;
      g.dataAttr.w[TA_THICKNESS] = 40;
      g.dataCount = 3;
      g.data = static_cast<ChartDatum*>(gloc(ge, 3 * sizeof(ChartDatum)));
      std::memset(static_cast<void*>(g.data), 0, 3 * sizeof(ChartDatum));
      for (int i = 0; i < 3; i++) g.data[i].yCount = 1, g.data[i].y[0] = values[s][i];
      std::snprintf(g.name, sizeof g.name, "S%d", s + 1);
    }
    ASSERT_EQ(createChart(ge, &c, 0, nullptr, nullptr), 0);
    ASSERT_EQ(page->count, 1);
    thing* built = page->members[0];
    const Picture p = screen("chart" + std::to_string(type));
    ASSERT_EQ(p.width, 400);
    auto at = [&](int32_t x, int32_t y) { return p.at(px(x - ge->viewX, 1000), px(y - ge->viewY, 1000)); };
    for (int s = 0; s < 2; s++) {
      const thing* marks = geMembers(built)->members[ch_new_pos(ge, &c, 12, s)];
      ASSERT_NE(marks, nullptr);
      for (int i = 0; i < 3; i++) {
        if (type == 0) {
          // The vertices of the line: the categories on their boundaries, the values on
          // the y axis. The end ones lie under the axis lines: the middle one, and the
          // middles of the two segments.
          auto vertex = [&](int k) {
            return Point{ch_get_coord(ge, &c, 0, 0, 1, k), ch_get_coord(ge, &c, 1, 0, 0, values[s][k])};
          };
          if (i == 1) {
            EXPECT_EQ(at(vertex(1).x, vertex(1).y), rgbOf(colours[s])) << s;
          } else {
            const Point a = vertex(i), b = vertex(1);
            EXPECT_EQ(at((a.x + b.x) / 2, (a.y + b.y) / 2), rgbOf(colours[s])) << s << "/" << i;
          }
          continue;
        }
        const thing* bar = geMembers(marks)->members[i];
        const int32_t mid = (bar->extent.left + bar->extent.right) / 2;
        double top = values[s][i];
        if (type == 10 && s == 0) top += values[1][i];  // the first series stands on the last
        const int32_t y = ch_get_coord(ge, &c, 1, 0, 0, top);
        EXPECT_NEAR(bar->extent.top, y, type == 10 ? 1 : 0) << "a stack's segments add their lengths, " << s << "/" << i;
        EXPECT_EQ(at(mid, y + 40), rgbOf(colours[s])) << "inside the bar's top, " << s << "/" << i;
        if (type == 2 || s == 0) {
          EXPECT_NE(at(mid, y - 40), rgbOf(colours[s])) << "above it, " << s << "/" << i;
        }
      }
    }
    // One legend sample a series, in the series' colour.
    const thing* legend = geMembers(built)->members[ch_new_pos(ge, &c, 21, 0)];
    ASSERT_NE(legend, nullptr);
    for (int s = 0; s < 2; s++) {
      const thing* sample = geMembers(legend)->members[3 + s];
      ASSERT_NE(sample, nullptr);
      const Extent& e = sample->extent;
      EXPECT_EQ(at((e.left + e.right) / 2, (e.top + e.bottom) / 2), rgbOf(colours[s])) << s;
    }
  }
  while (ge->chartCount > 0) grDeleteChartFromList(ge, ge->chartCount - 1);
}

namespace {

// A slice's colour given whole: a solid fill, no shadow.
void solidSlice(ChartGroup& g, int colour) {
  g.dataAttr.w[TA_FILL_FG] = colour;
  g.dataAttr.w[TA_FILL_TYPE] = 5;
  g.dataAttr.w[TA_FILL_PAT] = 1000;
  g.dataAttr.w[TA_SHADOW_TYPE] = 0;
}

}  // namespace

TEST_F(Screenshot, PieSlicesMeetAtTheirBoundaries) {
  ge->charts = static_cast<Chart*>(gloc(ge, sizeof(Chart)));
  std::memset(static_cast<void*>(ge->charts), 0, sizeof(Chart));
  ge->chartCount = 1;
  Chart& c = ge->charts[0];
  const int vx = ge->viewX, vy = ge->viewY;
  const int32_t frame[4] = {vx + 200, vy + 200, vx + 3800, vy + 3000};
  std::memcpy(c.frame, frame, sizeof frame);
  c.defaultAttr = ge->curAttr;
  setChartDefaults(ge, &c);
  c.kind = 0;
  c.legend.hidden = 1;
  const double values[3] = {1, 1, 2};
  const int colours[3] = {5, 9, 12};
  c.groups = static_cast<ChartGroup*>(gloc(ge, sizeof(ChartGroup) * 3));
  std::memset(static_cast<void*>(c.groups), 0, sizeof(ChartGroup) * 3);
  c.groupCount = 3;
  for (int i = 0; i < 3; i++) {
    ChartGroup& g = c.groups[i];
    g.seriesType = 8;
    g.dataAttr = c.defaultAttr;
    solidSlice(g, colours[i]);
    g.data = static_cast<ChartDatum*>(gloc(ge, sizeof(ChartDatum)));
    std::memset(static_cast<void*>(g.data), 0, sizeof(ChartDatum));
    g.dataCount = 1, g.data[0].yCount = 1, g.data[0].y[0] = values[i];
  }
  ASSERT_EQ(createChart(ge, &c, 0, nullptr, nullptr), 0);
  // The pie's box from the first slice, which holds it unexploded.
  const GroupData* page = geMembers(ge->paintList);
  ASSERT_TRUE(page && page->count == 1);
  const GroupData* parts = geMembers(page->members[0]);
  const int at = ch_new_pos(ge, &c, 12, 0);
  ASSERT_TRUE(parts && at < parts->count && parts->members[at]);
  const Extent box = parts->members[at]->extent;
  const double cx = (box.left + box.right) / 2.0 - vx, cy = (box.top + box.bottom) / 2.0 - vy;
  const double r = (box.right - box.left) / 2.0 * 0.6;
  const Picture p = screen("pie");
  ASSERT_FALSE(p.rgb.empty());
  // Just either side of the boundaries at 0, 900 and 1800 tenths of a degree: the
  // slice before (the last one before 0) and the slice after.
  const int boundaries[3] = {0, 900, 1800};
  const int before[3] = {2, 0, 1}, after[3] = {0, 1, 2};
  for (int k = 0; k < 3; k++)
    for (int side : {-1, 1}) {
      const double theta = pie_direction(boundaries[k] + side * 60 + (boundaries[k] == 0 && side < 0 ? 3600 : 0));
      const int x = px(int(cx + r * std::cos(theta)), 1000), y = px(int(cy - r * std::sin(theta)), 1000);
      const int slice = side < 0 ? before[k] : after[k];
      EXPECT_EQ(p.at(x, y), rgbOf(colours[slice])) << "boundary " << boundaries[k] << " side " << side;
    }
}

namespace {

// The screen colour of a share (per mille) of one entry of map 0 over another.
unsigned mixOf(GE* ge, int fore, int back, int perMille) {
  const NamedColor &f = ge->cmaps[0].entries[fore], &b = ge->cmaps[0].entries[back];
  auto mix = [perMille](uint8_t x, uint8_t y) { return uint8_t(std::lround(y + (int(x) - int(y)) * perMille / 1000.0)); };
  return unsigned(KvPixelFromCMYK(mix(f.cyan, b.cyan), mix(f.magenta, b.magenta), mix(f.yellow, b.yellow),
                                  mix(f.black, b.black), 255)) & 0xFFFFFF;
}

}  // namespace

TEST_F(Screenshot, PatternsSharesGradientsArcsPiesAndCurves) {
  // The patterns are the suite's pattern file's.
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  const auto fillOf = [](thing* t, int kind, int value, int back) {
    t->attr.w[TA_FILL_TYPE] = kind, t->attr.w[TA_FILL_PAT] = value, t->attr.w[TA_FILL_BG] = back;
  };
  // Pattern 3 (the pattern file's half of ink), half of colour 5 over 9, and a
  // linear gradient from the background 9 at the top to the foreground 5 at the bottom.
  fillOf(add(RECTANGLE, 400, 400, 1600, 1200, 5), 0, 3, 9);
  fillOf(add(RECTANGLE, 2000, 400, 3200, 1200, 5), 5, 500, 9);
  fillOf(add(RECTANGLE, 3600, 400, 4800, 1600, 5), 2, 0, 9);
  // A pie of the quarter from 0 to 900 tenths of a degree, and the open arc of the
  // same quarter in an unfilled ellipse.
  thing* pie = add(ELLIPSE, 400, 1600, 2000, 3200, 12);
  static_cast<EllData*>(pie->data)->endAngle = 900;
  thing* arc = add(ELLIPSE, 2400, 1600, 4000, 3200, 0);
  static_cast<EllData*>(arc->data)->endAngle = 900;
  fillOf(arc, 0, 0, 0);
  // A curve of one cubic segment from (400, 3600) to (2400, 3600) pulled up by its
  // control points at (900, 3000) and (1900, 3000): its middle lies at y 3150.
  thing* curve = add(POLYLINE, 400, 3600, 2400, 3600, 0);
  fillOf(curve, 0, 0, 0);
  path& c = curve->paths[0];
  c.npts = 2;
  c.pts[1] = {ge->viewX + 2400, ge->viewY + 3600};
  c.ctl = static_cast<Point*>(gloc(ge, 2 * sizeof(Point)));
  c.ctl[0] = {ge->viewX + 900, ge->viewY + 3000}, c.ctl[1] = {ge->viewX + 1900, ge->viewY + 3000};
  c.nctl = 2;
  calcExtents(ge, curve);
  const Picture p = screen("fills");
  ASSERT_FALSE(p.rgb.empty());
  auto at = [&](int x, int y) { return p.at(px(x, 1000), px(y, 1000)); };
  // The pattern: both colours, alternating pixel by pixel along a row.
  const int x = px(1000, 1000), y = px(800, 1000);
  EXPECT_NE(p.at(x, y), p.at(x + 1, y));
  EXPECT_EQ(p.at(x, y), p.at(x + 2, y));
  for (unsigned rgb : {p.at(x, y), p.at(x + 1, y)}) EXPECT_TRUE(rgb == rgbOf(5) || rgb == rgbOf(9)) << hex(rgb);
  EXPECT_EQ(hex(at(2600, 800)), hex(mixOf(ge, 5, 9, 500))) << "the share";
  auto near = [](unsigned a, unsigned b) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > 8) return false;
    return true;
  };
  EXPECT_TRUE(near(at(4200, 420), rgbOf(9))) << "the gradient's start: " << hex(at(4200, 420));
  EXPECT_TRUE(near(at(4200, 1580), rgbOf(5))) << "its end: " << hex(at(4200, 1580));
  // In between, shares of the two colours, one after another down the box.
  std::vector<unsigned> bands;
  for (int y = px(400, 1000) + 1; y < px(1600, 1000) - 1; y++)
    if (bands.empty() || bands.back() != p.at(px(4200, 1000), y)) bands.push_back(p.at(px(4200, 1000), y));
  EXPECT_GE(bands.size(), 16u);
  // Of the pie's four quarters only one holds its colour; the open arc draws no chords.
  int filled = 0;
  for (const auto& [qx, qy] : {std::pair{800, 2000}, std::pair{1600, 2000}, std::pair{1600, 2800}, std::pair{800, 2800}}) filled += at(qx, qy) == rgbOf(12);
  EXPECT_EQ(filled, 1);
  EXPECT_EQ(at(1260, 2340), rgbOf(12)) << "the pie reaches its centre";
  EXPECT_NE(at(3200, 2400) & 0xFF, 0u) << "no line into the arc's centre";
  int inked = 0;
  for (int k = 0; k < 16; k++) inked += darkInColumn(p, px(2400 + 100 * k, 1000), px(1600, 1000), px(3200, 1000));
  EXPECT_GT(inked, 0) << "the arc shows";
  EXPECT_LT(inked, 16) << "over one quarter only";
  // The curve passes its computed middle and leaves the straight line between its ends.
  EXPECT_TRUE(darkInColumn(p, px(1400, 1000), px(3150, 1000) - 1, px(3150, 1000) + 1));
  EXPECT_FALSE(darkInColumn(p, px(1400, 1000), px(3550, 1000), px(3650, 1000)));
}

TEST_F(Screenshot, EveryArrowheadAndMarker) {
  // Twelve lines with the twelve end arrowheads, then thirteen two-segment lines with
  // the markers at their vertices, each in a row of its own.
  for (int k = 1; k <= 12; k++) {
    const int y = 200 + 300 * (k - 1);
    thing* t = add(POLYLINE, 400, y, 2000, y, 0);
    t->paths[0].npts = 2;
    t->paths[0].pts[1] = {ge->viewX + 2000, ge->viewY + y};
    t->attr.w[TA_FILL_TYPE] = t->attr.w[TA_FILL_PAT] = 0;
    t->attr.w[TA_R_ARROW] = k, t->attr.w[TA_L_ARROW] = 0, t->attr.w[TA_MARKER] = 0;
    calcExtents(ge, t);
  }
  for (int k = 1; k <= 13; k++) {
    const int y = 200 + 290 * (k - 1);
    thing* t = add(POLYLINE, 2800, y, 4800, y, 0);
    t->paths[0].npts = 3;
    t->paths[0].pts[1] = {ge->viewX + 3800, ge->viewY + y};
    t->paths[0].pts[2] = {ge->viewX + 4800, ge->viewY + y};
    t->attr.w[TA_FILL_TYPE] = t->attr.w[TA_FILL_PAT] = 0;
    t->attr.w[TA_R_ARROW] = t->attr.w[TA_L_ARROW] = 0, t->attr.w[TA_MARKER] = k;
    t->attr.w[TA_FILL_FG] = t->attr.w[TA_LINE_FG];  // a marker is outlined in the fill colour
    calcExtents(ge, t);
  }
  const Picture p = screen("arrowsmarkers");
  ASSERT_FALSE(p.rgb.empty());
  auto inkNear = [&](int x, int y, int dy0, int dy1) {
    for (int dx = -2; dx <= 2; dx++)
      for (int dy = dy0; dy <= dy1; dy++)
        if ((p.at(px(x, 1000) + dx, px(y, 1000) + dy) & 0xFF) < 0x80) return true;
    return false;
  };
  for (int k = 1; k <= 12; k++) {
    const int y = 200 + 300 * (k - 1);
    // Each arrowhead has ink off the line near the tip (an open round head its rim);
    // the line's middle has none.
    EXPECT_TRUE(inkNear(2000 - 90, y, 2, 9) || inkNear(2000 - 90, y, -9, -2)) << "arrowhead " << k;
    EXPECT_FALSE(inkNear(1200, y, 3, 6)) << "middle of line " << k;
  }
  for (int k = 1; k <= 13; k++) {
    const int y = 200 + 290 * (k - 1);
    // The marker's symbol at the middle vertex, none halfway between the vertices.
    EXPECT_TRUE(inkNear(3800, y, -5, -2) || inkNear(3800, y, 2, 5)) << "marker " << k;
    EXPECT_FALSE(inkNear(3300, y, 2, 5)) << "between the vertices of " << k;
  }
}

TEST_F(Screenshot, AutoShapesAndTheirText) {
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  ASSERT_EQ(KvHostFontSetup(), 1);
  geInstallEditorHooks();
  // A diamond (shape type 5) with a centred text in colour 5 inside it.
  thing* diamond = add(RECTANGLE, 400, 400, 4400, 3600, 9);
  auto* rd = static_cast<RectData*>(diamond->data);
  rd->shape[0] = 5;
  ThingAttr a = ge->defAttr;
  a.w[TA_FONT] = GetFontIndex(ge, "Times");
  a.w[TA_SIZE] = 240000;
  a.w[TA_FILL_FG] = 5, a.w[TA_FILL_PAT] = 1, a.w[TA_SHADOW_TYPE] = 0, a.w[TA_HOR_JUST] = 1;
  CvtState st{};
  st.textScale = st.vertFieldScale = 1;
  thing* text = CvtCreateTextObject(ge, &st, {ge->viewX + 400, ge->viewY + 400}, &a, 3, "HIH", 0, 0);
  ASSERT_NE(text, nullptr);
  // The text belongs to the shape, not to the page.
  GroupData* page = geMembers(ge->paintList);
  ASSERT_EQ(page->members[page->count - 1], text);
  page->count--;
  text->kind = STXTBOX;
  text->flags[3] |= F3_TEXT_CHILD;
  rd->textBox = text;
  for (int z : {1000, 2000}) {
    ge->zoomX = ge->zoomY = z;
    const Picture p = screen("diamond" + std::to_string(z));
    ASSERT_FALSE(p.rgb.empty());
    auto at = [&](int x, int y) { return p.at(px(x, z), px(y, z)); };
    // The diamond fills its middle and leaves its box's corners.
    EXPECT_EQ(hex(at(2400, 900)), hex(rgbOf(9))) << z;
    EXPECT_NE(hex(at(700, 700)), hex(rgbOf(9))) << z;
    if (z == 1000) {
      EXPECT_NE(hex(at(4100, 3300)), hex(rgbOf(9))) << z;
    }
    // The text's ink lies inside the shape, centred on it.
    int left = 1 << 20, right = -1;
    for (int y = 0; y < 300; y++)
      for (int x = 0; x < 400; x++)
        if (p.at(x, y) == rgbOf(5)) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, left) << "the text shows at zoom " << z;
    const int middle = px(2400, z);
    if (middle < 400) {
      EXPECT_NEAR((left + right) / 2, middle, 3) << z;
    }
  }
}

// The slide sorter: three slides as miniatures in a row of the grid, each showing its
// page; the third dragged to the first slot reorders the pages 3, 1, 2.
TEST_F(Screenshot, TheSlideSorterShowsMiniaturesAndADragReordersThem) {
  GePrintInfo& p = ge->printInfo;
  p.pageX = p.pageY = 0, p.pageWidth = 11000, p.pageHeight = 8500;
  for (int32_t& m : p.margins) m = 500;
  const int colours[3] = {5, 9, 3};
  while (ge->pageCount < 3) ASSERT_GE(gAppendPage(ge), 0);
  for (int i = 0; i < 3; i++) {
    ge->curPage = i;
    ge->paintList = &ge->pages[i].group;
    int layer = -1;
    setLayerName(ge, &ge->pages[i], &layer, "Layer 1", 0);
    setPrintableLayer(ge, layer, 1);
    thing* t = make(RECTANGLE, 0, 0, 8000, 5500, colours[i]);
    shiftThing(ge, t, 500 + 1000 - ge->viewX, 500 + 1000 - ge->viewY);
    tAddToPaintList(ge, t, -1, 0);
    ge->pages[i].slideStyle[1] = i + 1;
  }
  ge->curPage = 0;
  ge->docKind = 2;
  ge->presView = 3;
  ge->zoomX = ge->zoomY = 400;
  ge->pageOriginX = ge->viewX = 500;
  ge->pageOriginY = ge->viewY = 500;
  grUpdatePagelist(ge);
  ASSERT_NE(ge->viewList, nullptr);
  const Pagelist& l = *ge->viewList;
  ASSERT_EQ(l.columns, 3);
  // The middle of slot k of the first row, in pixels of the window.
  const auto middle = [&](int k) {
    return std::pair<int, int>{px(500 + k * (l.cellWidth + 500) + l.cellWidth / 2, 400), px(500 + l.cellHeight / 2, 400)};
  };
  Picture before = screen("sorter");
  // Each miniature shows its page.
  for (int k = 0; k < 3; k++) {
    const auto [x, y] = middle(k);
    EXPECT_EQ(before.at(x, y), rgbOf(colours[k])) << k;
  }
  // The press on the third miniature, a motion to the first slot and the release.
  thing* third = geMembers(&l.group)->members[2];
  const auto at = [&](int k) {
    return Point{ge->pageOriginX + 500 + k * (l.cellWidth + 500) + l.cellWidth / 2, ge->pageOriginY + 500 + l.cellHeight / 2};
  };
  ge->downThing = third;
  ge->dragStart = ge->prevPoint = ge->dragPoint = at(2);
  sortSlides(ge, 1);
  ge->dragPoint = at(1);
  sortSlides(ge, 2);
  ge->prevPoint = ge->dragPoint;
  ge->dragPoint = Point{ge->pageOriginX + 100, at(0).y};
  sortSlides(ge, 2);
  sortSlides(ge, 0);
  std::vector<int> order;
  for (int i = 0; i < ge->pageCount; i++) order.push_back(ge->pages[i].slideStyle[1]);
  EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
  Picture after = screen("sorter_moved");
  const int moved[3] = {colours[2], colours[0], colours[1]};
  for (int k = 0; k < 3; k++) {
    const auto [x, y] = middle(k);
    EXPECT_EQ(after.at(x, y), rgbOf(moved[k])) << k;
  }
}
