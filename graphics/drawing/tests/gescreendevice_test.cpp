// The display device's polylines against the same shapes drawn with plain GDK calls
// on a pixmap: upright rectangles go to the server as rectangles and fills and frames
// keep GCs of their own, and none of that may change a pixel.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gedevice.h"
#include "kvgc.h"
#include "kvgrdevice.h"
#include "kvtext.h"
#include "xdisplay.h"

namespace {

// Draws each list of shapes twice on white pixmaps, once through KvGdkDevice().polyline and once
// with bare GDK calls, and counts the pixels that differ. Shapes are held in pixels: throughDevice
// converts them to device units, while byHand uses them as they stand and converts only the clip
// box back. The shapes of one case share a pixmap and are drawn in order, so a GC value wrongly
// kept from one shape would show in the next.
constexpr int kSize = 120;

// Pixels to device units: three pixels are forty units.
int units(int px) { return px * 40 / 3; }

struct Shape {
  std::vector<GdkPoint> px;  // multiples of three
  uint8_t cyan, magenta;     // the fill's colour; frames are black
  int flags;                 // 2 fill, 4 frame
  int widthPx;
  int function;  // 3 copy, 6 xor
};

NamedColor colour(uint8_t c, uint8_t m, uint8_t k) { return NamedColor{0, c, m, 0, k, nullptr}; }

// For xor the value is taken against white, so drawing on the white background leaves the colour
// itself: white ^ (p ^ white) = p. A white colour would come to 0 and change nothing, so white ^
// black stands in and turns white into black.
unsigned long pixelOf(const NamedColor& c, int function) {
  unsigned long p = KvPixelFromCMYK(c.cyan, c.magenta, c.yellow, c.black, 255);
  if (function == 6) {
    p ^= KvWhitePixel();
    if (p == 0) p = KvWhitePixel() ^ KvBlackPixel();
  }
  return p;
}

GdkPixmap* blank() {
  GdkPixmap* p = gdk_pixmap_new(gdk_get_default_root_window(), kSize, kSize, -1);
  GdkGC* gc = gdk_gc_new(p);
  GdkColor white{};
  white.pixel = KvWhitePixel();
  gdk_gc_set_foreground(gc, &white);
  gdk_draw_rectangle(p, gc, TRUE, 0, 0, kSize, kSize);
  g_object_unref(gc);
  return p;
}

void throughDevice(GdkPixmap* target, const std::vector<Shape>& shapes, const GeClipBox* clip) {
  for (const Shape& s : shapes) {
    FillPattern a{};
    a.fill.foreColor = colour(s.cyan, s.magenta, 0);
    a.fill.patternKind = 5;
    a.fill.patternIndex = 1000;
    a.line.foreColor = colour(0, 0, 255);
    a.lineWidth = units(s.widthPx);
    // The drawing function travels in lineJoin, 3 for copy or 6 for xor.
    a.lineJoin = s.function;
    a.fillFlags = uint8_t(s.flags);
    std::vector<Point> pts;
    for (const GdkPoint& p : s.px) pts.push_back({units(p.x), units(p.y)});
    // The record only points at the points, so pts must be complete by now and outlive the
    // polyline call.
    const GePolyRecord r{int32_t(pts.size()), 0, pts.data(), nullptr};
    KvGdkDevice().polyline(nullptr, target, 1, &a, &r, clip, nullptr);
  }
}

void byHand(GdkPixmap* target, const std::vector<Shape>& shapes, const GeClipBox* clip) {
  for (const Shape& s : shapes) {
    // A new GC for each shape starts from GDK's defaults, so no colour, width or clip carries over
    // from the shape before.
    GdkGC* gc = gdk_gc_new(target);
    gdk_gc_set_function(gc, s.function == 6 ? GDK_XOR : GDK_COPY);
    if (clip) {
      GdkRectangle r{clip->x * 3 / 40, clip->y * 3 / 40, clip->width * 3 / 40, clip->height * 3 / 40};
      gdk_gc_set_clip_rectangle(gc, &r);
    }
    std::vector<GdkPoint> p = s.px;
    GdkColor c{};
    // The fill goes first because the inner half of a wide frame lies over it; in copy mode the
    // other order would hide that half.
    if ((s.flags & 2) && p.size() > 2) {
      c.pixel = pixelOf(colour(s.cyan, s.magenta, 0), s.function);
      gdk_gc_set_foreground(gc, &c);
      gdk_draw_polygon(target, gc, TRUE, p.data(), int(p.size()));
    }
    if (s.flags & 4) {
      c.pixel = pixelOf(colour(0, 0, 255), s.function);
      gdk_gc_set_foreground(gc, &c);
      gdk_gc_set_line_attributes(gc, s.widthPx, GDK_LINE_SOLID, GDK_CAP_BUTT, GDK_JOIN_MITER);
      // gdk_draw_lines does not join the last point to the first: four corners without the closing
      // point give three sides, though the polygon above fills all of it.
      gdk_draw_lines(target, gc, p.data(), int(p.size()));
    }
    g_object_unref(gc);
  }
}

std::vector<unsigned long> pixels(GdkPixmap* p) {
  GdkImage* image = gdk_drawable_get_image(p, 0, 0, kSize, kSize);
  std::vector<unsigned long> out;
  for (int y = 0; y < kSize; y++)
    for (int x = 0; x < kSize; x++) out.push_back(gdk_image_get_pixel(image, x, y));
  g_object_unref(image);
  return out;
}

int differing(const std::vector<Shape>& shapes, const GeClipBox* clip = nullptr) {
  GdkPixmap* a = blank();
  GdkPixmap* b = blank();
  throughDevice(a, shapes, clip);
  byHand(b, shapes, clip);
  const std::vector<unsigned long> pa = pixels(a), pb = pixels(b);
  int n = 0;
  for (size_t i = 0; i < pa.size(); i++) n += pa[i] != pb[i];
  // This has to come while the pixmap still exists, before its reference is dropped.
  KvGdkDeviceForget(a);
  g_object_unref(a);
  g_object_unref(b);
  return n;
}

// Corners are taken as given, so x0 may exceed x1: rect(90, 81, 12, 15) starts at the lower right.
// With closed the first corner is repeated as a fifth point.
std::vector<GdkPoint> rect(int x0, int y0, int x1, int y1, bool closed = true, bool downFirst = false) {
  std::vector<GdkPoint> p = downFirst ? std::vector<GdkPoint>{{gint16(x0), gint16(y0)}, {gint16(x0), gint16(y1)},
                                                              {gint16(x1), gint16(y1)}, {gint16(x1), gint16(y0)}}
                                      : std::vector<GdkPoint>{{gint16(x0), gint16(y0)}, {gint16(x1), gint16(y0)},
                                                              {gint16(x1), gint16(y1)}, {gint16(x0), gint16(y1)}};
  if (closed) p.push_back(p[0]);
  return p;
}

}  // namespace

TEST(ScreenDevice, ShapesLookAsThePlainCallsDrawThem) {
  REQUIRE_DISPLAY();
  const std::vector<GdkPoint> kite{{30, 6}, {54, 30}, {30, 72}, {6, 30}, {30, 6}};
  struct Case {
    const char* name;
    std::vector<Shape> shapes;
  };
  const std::vector<Case> cases = {
      {"closed rectangle filled and framed", {{rect(9, 9, 60, 45), 200, 0, 6, 0, 3}}},
      {"corners drawn from the far side", {{rect(90, 81, 12, 15), 0, 200, 6, 0, 3}}},
      {"corners going down first", {{rect(9, 9, 60, 45, true, true), 0, 200, 6, 0, 3}}},
      {"four corners, not closed", {{rect(9, 9, 60, 45, false), 0, 200, 6, 0, 3}}},
      {"a wide frame", {{rect(15, 15, 90, 60), 100, 100, 6, 6, 3}}},
      {"no width or no height", {{rect(30, 30, 30, 90), 200, 0, 6, 0, 3}, {rect(9, 51, 99, 51), 0, 0, 6, 3, 3}}},
      {"not upright", {{kite, 200, 200, 6, 0, 3}}},
      {"xor fill and frame twice over", {{rect(9, 9, 60, 45), 200, 0, 6, 0, 6}, {rect(30, 21, 99, 99), 0, 200, 6, 3, 6}}},
      // Fills in many colours and frames in one, over each other: each GC's colour
      // is only skipped when it already holds it.
      {"a row of things overlapping",
       {{rect(6, 6, 48, 48), 200, 0, 6, 0, 3},
        {rect(24, 24, 66, 66), 0, 200, 6, 0, 3},
        {rect(42, 42, 84, 84), 200, 0, 2, 0, 3},
        {kite, 0, 200, 4, 3, 3},
        {rect(60, 60, 111, 111), 0, 200, 6, 3, 3},
        {rect(3, 90, 33, 114), 0, 0, 4, 0, 3}}},
  };
  for (const Case& c : cases) EXPECT_EQ(differing(c.shapes), 0) << c.name;
  // The clip box holds for the frames as for the fills.
  const GeClipBox clip{units(21), units(18), units(60), units(54)};
  // This relies on the overlapping row being the last case. The box covers pixel columns 21 to 80
  // and rows 18 to 71, so it cuts through several of the shapes.
  EXPECT_EQ(differing(cases.back().shapes, &clip), 0) << "clipped";
}
