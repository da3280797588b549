// Speed of a drag of a large selection in a window: a page of 10,000 filled things,
// 1,000 of them marked, dragged by the pointer tool's edit function (the press, 100
// motions that move the one outline box standing for the set, and the release that
// moves the set as one undo step and repaints). Beside it, in the same run,
// drawScreen of the same page. Prints the slowest motion (target: under 1 ms), the
// release (target: under 16 ms) and the release against drawScreen (target: at most
// 2), each the best of five drags. Needs a display (DISPLAY, e.g. an Xvfb).
//
//   gedragset_bench [things] [marked] [picture.xwd]
//
// With a third argument the window as drawScreen left it is written there by xwd,
// for comparing the pixels of two builds.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "benchargs.h"
#include "besttime.h"
#include "cvtutl2.h"
#include "gecreate.h"
#include "gedoc.h"
#include "gedraw.h"
#include "gemarks.h"
#include "geshell.h"
#include "gewindow.h"

// Last: Xlib's macros would clash with the names above.
#include <gdk/gdkx.h>

namespace {

thing* makeShape(GE* ge, int i) {
  ThingAttr a = ge->defAttr;
  a.w[TA_FILL_FG] = 3 + i % 8;
  a.w[TA_FILL_TYPE] = 5;
  a.w[TA_FILL_PAT] = 1000;
  a.w[TA_SHADOW_TYPE] = 0;
  thing* t = makeThing(ge, RECTANGLE, &a);
  initAttrFlags(ge, &t->attr);
  const int x = ge->viewX + (i * 97) % 12000, y = ge->viewY + (i * 61) % 9000, w = 200 + i % 300, h = 150 + i % 200;
  const Point p[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
  t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
  t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof(Point) * 5)), nullptr};
  std::memcpy(t->paths[0].pts, p, sizeof p);
  t->npaths = 1;
  calcExtents(ge, t);
  return t;
}

double seconds(std::chrono::steady_clock::time_point t0) {
  gdk_flush();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

const char kUsage[] =
    "usage: gedragset_bench [things] [marked] [picture.xwd]\n"
    "  Speed of a drag of a large selection in a window: a page of 10,000 filled\n"
    "  things, 1,000 of them marked, dragged by the pointer tool's edit function (the\n"
    "  press, 100 motions that move the one outline box standing for the set, and the\n"
    "  release that moves the set as one undo step and repaints).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 3);
  const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int marked = argc > 2 ? std::atoi(argv[2]) : 1000;
  GE* ge = grMainInit(61, 0, 1);
  initGE(ge, 1);
  grDeviceInit(ge);
  if (!geOpenWindow(ge, 1000, 800)) {
    std::fprintf(stderr, "gedragset_bench: no display\n");
    return 1;
  }
  ge->zoomX = ge->zoomY = 1000;
  ge->tool = 0;
  for (int i = 0; i < count; i++) tAddToPaintList(ge, makeShape(ge, i), -1, 1);
  calcExtents(ge, ge->paintList);
  GroupData* g = geMembers(ge->paintList);
  const int step = std::max(1, count / std::max(1, marked));
  for (int i = 0, n = 0; i < count && n < marked; i += step, n++) markPart(ge, g->members[i], 1, 0);
  const double screen = bestOf(5, [&] {
    drawScreen(ge);
    gdk_flush();
  });
  if (argc > 3) {
    const unsigned long xid = GDK_WINDOW_XID(static_cast<GtkWidget*>(ge->workWidget)->window);
    const std::string command = "xwd -silent -id " + std::to_string(xid) + " -out '" + argv[3] + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "gedragset_bench: xwd failed\n");
  }
  thing* held = g->members[0];
  // On a page this full the press lands on some marked thing's handle: every hit is
  // made a move, as a press inside a thing is.
  ge->forcedHandle = 15;
  double worstMotion = 1e30, release = 1e30, press = 1e30;
  for (int run = 0; run < 5; run++) {
    // There and back again on alternate runs, so the set stays on the page.
    const int dir = run % 2 ? -1 : 1;
    const Extent& e = held->extent;
    const Point from{int32_t((int64_t(e.left) + e.right) / 2), int32_t((int64_t(e.top) + e.bottom) / 2)};
    auto t0 = std::chrono::steady_clock::now();
    ge->dragStart = ge->dragPoint = ge->prevPoint = from;
    ge->clickFlags = 0;
    doPoint(ge, 1);
    press = std::min(press, seconds(t0));
    double slowest = 0;
    for (int m = 1; m <= 100; m++) {
      ge->prevPoint = ge->dragPoint;
      ge->dragPoint = {from.x + dir * 10 * m, from.y + dir * 5 * m};
      t0 = std::chrono::steady_clock::now();
      doPoint(ge, 2);
      slowest = std::max(slowest, seconds(t0));
    }
    worstMotion = std::min(worstMotion, slowest);
    const int32_t before = held->extent.left;
    t0 = std::chrono::steady_clock::now();
    doPoint(ge, 0);
    release = std::min(release, seconds(t0));
    if (held->extent.left - before != dir * 1000 || ge->undoCount < marked) {
      std::fprintf(stderr, "gedragset_bench: the set did not move as dragged\n");
      return 1;
    }
  }
  std::printf("%d things, %d marked: press %.2f ms, slowest motion %.3f ms (target < 1), release %.2f ms "
              "(target < 16), drawScreen %.2f ms, release / drawScreen %.2f (target <= 2)\n",
              count, marked, press * 1e3, worstMotion * 1e3, release * 1e3, screen * 1e3, release / screen);
  geCloseWindow(ge);
  grFreeGraphic(ge);
  return 0;
}
