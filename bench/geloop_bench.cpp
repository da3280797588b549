// Speed of the graphics window's drag: 10,000 pointer motions of a rectangle drag put
// into the GDK queue and handled through geKernel (the band erased and drawn at each)
// against erasing and drawing the same exclusive-or rectangles with
// gdk_draw_rectangle in the same window and run (target: at most 3 times, under 1 ms
// a motion); and zoom to fit with the redraw of a page of 10,000 things against
// drawScreen alone (target: at most 1.2 times). Needs a display (DISPLAY, e.g. an
// Xvfb). With a file name, the window's pixels after the drag (its last band still
// shown) are written there as a PPM, for comparing two builds.
//
//   geloop_bench [motions] [pixels.ppm]
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchargs.h"
#include "besttime.h"
#include "cvtutl2.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gefilledbox.h"
#include "geframe.h"
#include "geloop.h"
#include "geshell.h"
#include "geviewport.h"
#include "grgfx.h"
#include "kvmsgq.h"
#include "kvwindow.h"

namespace {

GdkEvent* pointerEvent(GdkEventType type, GdkWindow* window, int x, int y, unsigned state) {
  GdkEvent* e = gdk_event_new(type);
  if (type == GDK_MOTION_NOTIFY) {
    e->motion.window = GDK_WINDOW(g_object_ref(window));
    e->motion.x = x, e->motion.y = y, e->motion.state = state;
    e->motion.is_hint = FALSE;
  } else {
    e->button.window = GDK_WINDOW(g_object_ref(window));
    e->button.x = x, e->button.y = y, e->button.state = state, e->button.button = 1;
  }
  return e;
}

void put(GdkEvent* e) {
  gdk_event_put(e);
  gdk_event_free(e);
}

void writePixels(GdkWindow* w, const char* path) {
  int width = 0, height = 0;
  gdk_drawable_get_size(w, &width, &height);
  GdkPixbuf* shot = gdk_pixbuf_get_from_drawable(nullptr, w, nullptr, 0, 0, 0, 0, width, height);
  FILE* f = shot ? std::fopen(path, "wb") : nullptr;
  if (f) {
    std::fprintf(f, "P6\n%d %d\n255\n", width, height);
    const guchar* px = gdk_pixbuf_get_pixels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot), step = gdk_pixbuf_get_n_channels(shot);
    for (int y = 0; y < height; y++)
      for (int x = 0; x < width; x++) std::fwrite(px + y * stride + x * step, 1, 3, f);
    std::fclose(f);
  }
  if (shot) g_object_unref(shot);
}

Point at(int i) { return {150 + (i * 7) % 400, 120 + (i * 13) % 300}; }

thing* filledRect(GE* ge, int i) {
  ThingAttr a = ge->defAttr;
  a.w[TA_FILL_TYPE] = 5;
  a.w[TA_FILL_PAT] = 1000;
  a.w[TA_SHADOW_TYPE] = 0;
  const int x = ge->pageOriginX + (i * 97) % 7000, y = ge->pageOriginY + (i * 61) % 9000;
  return boxThing(ge, RECTANGLE, a, {x, y}, {x + 300, y + 200});
}

}  // namespace

const char kUsage[] =
    "usage: geloop_bench [motions] [pixels.ppm]\n"
    "  Speed of the graphics window's drag: 10,000 pointer motions of a rectangle drag\n"
    "  put into the GDK queue and handled through geKernel (the band erased and drawn\n"
    "  at each) against erasing and drawing the same exclusive-or rectangles with\n"
    "  gdk_draw_rectangle in the same window and run (target: at most 3 times, under 1\n"
    "  ms a motion); and zoom to fit with the redraw of a page of 10,000 things against\n"
    "  drawScreen alone (target: at most 1.2 times).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 2);
  const int motions = argc > 1 ? std::atoi(argv[1]) : 10000;
  GE* ge = nullptr;
  if (GrCreateMainGFX(&ge) != 0 || !ge) return 1;
  initGE(ge, 1);
  grDeviceInit(ge);
  if (geCreateAppFrameWindow(ge, "geloop_bench", 700, 500) != 0) {
    std::fprintf(stderr, "geloop_bench: no display\n");
    return 1;
  }
  GtkWidget* work = static_cast<GtkWidget*>(ge->workWidget);
  GdkWindow* w = work->window;
  GeEventRec& ev = ge->ev;
  ev.kind = 15;
  ev.autoScroll = ev.autoScrollRest = 32767;
  drawScreen(ge);
  KvSyncDisplay();
  markPrim(ge, 4, 0);
  // The press, then every motion handled before the next is put.
  put(pointerEvent(GDK_BUTTON_PRESS, w, at(0).x, at(0).y, 0));
  geKernel(ge, &ev);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 1; i <= motions; i++) {
    put(pointerEvent(GDK_MOTION_NOTIFY, w, at(i).x, at(i).y, GDK_BUTTON1_MASK));
    geKernel(ge, &ev);
  }
  // Whatever a motion left waiting is handled too, so that all of them are timed.
  while (KvPendingMessages(ge->pid) || gdk_events_pending()) geKernel(ge, &ev);
  gdk_flush();
  const double loop = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (argc > 2) writePixels(w, argv[2]);
  put(pointerEvent(GDK_BUTTON_RELEASE, w, at(motions).x, at(motions).y, GDK_BUTTON1_MASK));
  geKernel(ge, &ev);
  // The same bands straight through GDK: the previous one erased, the new one drawn.
  GdkGC* gc = gdk_gc_new(w);
  gdk_gc_set_function(gc, GDK_XOR);
  GdkColor white{};
  white.pixel = 0xFFFFFF;
  gdk_gc_set_foreground(gc, &white);
  const Point a = at(0);
  const auto t1 = std::chrono::steady_clock::now();
  for (int i = 1; i <= motions; i++) {
    const Point p = at(i - 1), q = at(i);
    if (i > 1) gdk_draw_rectangle(w, gc, FALSE, a.x, a.y, p.x - a.x, p.y - a.y);
    gdk_draw_rectangle(w, gc, FALSE, a.x, a.y, q.x - a.x, q.y - a.y);
  }
  gdk_flush();
  const double direct = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
  g_object_unref(gc);
  std::printf("%d motions: geKernel %.2f ms (%.4f ms a motion), gdk_draw_rectangle %.2f ms, ratio %.2f (target <= 3)\n",
              motions, loop * 1e3, loop * 1e3 / motions, direct * 1e3, loop / direct);

  for (int i = 0; i < 10000; i++) tAddToPaintList(ge, filledRect(ge, i), -1, 1);
  // drawScreen alone at the zoom the fit gives.
  grZoomToFit(ge, 0, 0);
  const double draw = bestOf(5, [&] {
    drawScreen(ge);
    gdk_flush();
  });
  const double fit = bestOf(5, [&] {
    ge->zoomX = ge->zoomY = 1000;
    grZoomToFit(ge, 0, 0);
    drawScreen(ge);
    gdk_flush();
  });
  std::printf("10000 things: zoom to fit and redraw %.2f ms, drawScreen %.2f ms, ratio %.2f (target <= 1.2)\n",
              fit * 1e3, draw * 1e3, fit / draw);
  geDestroyAppFrameWindow(ge);
  return 0;
}
