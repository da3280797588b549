// Speed of the screen redraw of a graphic: a page of 10,000 things (filled rectangles
// and four-point polylines) drawn with drawScreen into a window, beside the same
// shapes drawn straight with gdk_draw_rectangle and gdk_draw_polygon into the same
// window in the same run. Prints the best of fifteen of each and the ratio (target: at
// most 2). Needs a display (DISPLAY, e.g. an Xvfb).
//
//   gedraw_bench [things]
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "benchargs.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geshell.h"
#include "gewindow.h"
#include "kvgc.h"
#include "kvgrdevice.h"

namespace {

struct Shape {
  bool rect;
  Point p[5];
  int colour;
};

thing* makeShape(GE* ge, const Shape& s) {
  ThingAttr a = ge->defAttr;
  a.w[TA_FILL_FG] = s.colour;
  a.w[TA_FILL_TYPE] = 5;
  a.w[TA_FILL_PAT] = 1000;
  a.w[TA_SHADOW_TYPE] = 0;
  thing* t = makeThing(ge, s.rect ? RECTANGLE : POLYLINE, &a);
  initAttrFlags(ge, &t->attr);
  const int n = s.rect ? 5 : 4;
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->paths[0] = {n, 0, static_cast<Point*>(gloc(ge, sizeof(Point) * size_t(n))), nullptr};
  std::memcpy(t->paths[0].pts, s.p, sizeof(Point) * size_t(n));
  t->npaths = 1;
  calcExtents(ge, t);
  return t;
}

double best(int runs, const std::function<void()>& f) {
  double b = 1e9;
  for (int i = 0; i < runs; i++) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    gdk_flush();
    b = std::min(b, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return b;
}

}  // namespace

const char kUsage[] =
    "usage: gedraw_bench [things]\n"
    "  Speed of the screen redraw of a graphic: a page of 10,000 things (filled\n"
    "  rectangles and four-point polylines) drawn with drawScreen into a window, beside\n"
    "  the same shapes drawn straight with gdk_draw_rectangle and gdk_draw_polygon into\n"
    "  the same window in the same run.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 1);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  GE* ge = grMainInit(61, 0, 1);
  initGE(ge, 1);
  grDeviceInit(ge);
  if (!geOpenWindow(ge, 1000, 800)) {
    std::fprintf(stderr, "gedraw_bench: no display\n");
    return 1;
  }
  ge->zoomX = ge->zoomY = 1000;
  // Shapes over the page in document units, which at zoom 1000 are device units.
  std::vector<Shape> shapes;
  for (int i = 0; i < count; i++) {
    const int x = ge->viewX + (i * 97) % 12000, y = ge->viewY + (i * 61) % 9000, w = 200 + i % 300, h = 150 + i % 200;
    Shape s{i % 2 == 0, {}, 3 + i % 8};
    const Point rect[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    const Point poly[4] = {{x, y}, {x + w, y + h / 3}, {x + w / 2, y + h}, {x, y + h / 2}};
    if (s.rect)
      std::copy_n(rect, 5, s.p);
    else
      std::copy_n(poly, 4, s.p);
    shapes.push_back(s);
    tAddToPaintList(ge, makeShape(ge, s), -1, 1);
  }
  const double module = best(15, [&] { drawScreen(ge); });
  // The same shapes straight through GDK, in pixels, each with its colour.
  GdkDrawable* w = static_cast<GtkWidget*>(ge->workWidget)->window;
  GdkGC* gc = gdk_gc_new(w);
  GdkColor black{};
  black.pixel = KvBlackPixel();
  const double direct = best(15, [&] {
    for (const Shape& s : shapes) {
      GdkColor c{};
      c.pixel = KvPixelFromCMYK(s.colour * 20, 0, 0, 0, 255);
      gdk_gc_set_foreground(gc, &c);
      GdkPoint p[5];
      const int n = s.rect ? 5 : 4;
      for (int k = 0; k < n; k++)
        p[k] = {gint16(conv_i_p32(s.p[k].x - ge->viewX)), gint16(conv_i_p32(s.p[k].y - ge->viewY))};
      // Filled, then outlined in black, as the things' attributes ask.
      for (gboolean filled : {gboolean(TRUE), gboolean(FALSE)}) {
        if (!filled) gdk_gc_set_foreground(gc, &black);
        if (s.rect)
          gdk_draw_rectangle(w, gc, filled, p[0].x, p[0].y, p[2].x - p[0].x, p[2].y - p[0].y);
        else
          gdk_draw_polygon(w, gc, filled, p, n);
      }
    }
  });
  g_object_unref(gc);
  std::printf("%d things: drawScreen %.2f ms, gdk_draw_* %.2f ms, ratio %.2f (target <= 2)\n", count, module * 1e3,
              direct * 1e3, module / direct);
  geCloseWindow(ge);
  grFreeGraphic(ge);
  return 0;
}
