// Speed of drawing a page as an inset into an off-screen image beside drawing the
// same page straight into its window (drawScreen), in the same run on the display
// $DISPLAY names: a page of 1,000 filled rectangles, the best of five of twenty
// draws each, and the ratio (target: at most 1.5).
//
//   geinset_bench [things]
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "benchargs.h"
#include "besttime.h"
#include "cvtutl2.h"
#include "gedoc.h"
#include "gedraw.h"
#include "geinset.h"
#include "geinsetsvc.h"
#include "geshell.h"
#include "gewindow.h"
#include "kvinset.h"

// Fills one page with shapes, then times two ways of drawing what its window shows: drawScreen
// straight to the window, and geInsetCreateImage into an image of the same size. The window has to
// be open before the shapes are built, because their positions, the source area and the image size
// are read from ge afterwards. Both timed batches end with gdk_flush, so the X server has handled
// the drawing requests within the measured time.
const char kUsage[] =
    "usage: geinset_bench [things]\n"
    "  Speed of drawing a page as an inset into an off-screen image beside drawing the\n"
    "  same page straight into its window (drawScreen), in the same run on the display\n"
    "  $DISPLAY names: a page of 1,000 filled rectangles, the best of five of twenty\n"
    "  draws each, and the ratio (target: at most 1.5).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 1);
  const int things = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  GE* ge = grMainInit(81, 0, 1);
  initGE(ge, 1);
  grDeviceInit(ge);
  if (!geOpenWindow(ge, 600, 450)) {
    std::fprintf(stderr, "geinset_bench: no display\n");
    return 1;
  }
  for (int i = 0; i < things; i++) {
    ThingAttr a = ge->defAttr;
    a.w[TA_FILL_FG] = 1 + i % 12, a.w[TA_FILL_TYPE] = 5, a.w[TA_FILL_PAT] = 1000, a.w[TA_SHADOW_TYPE] = 0;
    thing* t = makeThing(ge, RECTANGLE, &a);
    initAttrFlags(ge, &t->attr);
    const int x = ge->viewX + 200 + (i * 37) % 7000, y = ge->viewY + 200 + (i * 53) % 5000;
    // The first corner is repeated as the fifth point to close the outline; thing 1, for example,
    // starts at 237, 253 from the view's corner.
    const Point frame[5] = {{x, y}, {x + 400, y}, {x + 400, y + 300}, {x, y + 300}, {x, y}};
    t->paths = static_cast<path*>(gloc(ge, sizeof(path)));
    t->paths[0] = {5, 0, static_cast<Point*>(gloc(ge, sizeof frame)), nullptr};
    std::memcpy(t->paths[0].pts, frame, sizeof frame);
    t->npaths = 1;
    calcExtents(ge, t);
    tAddToPaintList(ge, t, -1, 0);
  }
  // The edges in winRect are inclusive, hence the 1: edges 0 and 599 give a width of 600.
  const int32_t width = ge->winRect[2] - ge->winRect[0] + 1, height = ge->winRect[3] - ge->winRect[1] + 1;
  const InsetSource source{1, 1, ge->viewX - ge->pageOriginX, ge->viewY - ge->pageOriginY, width, height};
  HostInsetData inset{};
  // Entries 0 and 1 of both rectangles stay zero from the initialisation above.
  inset.dest[2] = inset.clip[2] = width;
  inset.dest[3] = inset.clip[3] = height;
  inset.xScale = inset.yScale = 1000;
  inset.clear = true;
  KvInsetImage image{};
  const int kDraws = 20;
  const double screen = bestOf(5, [&] {
    for (int i = 0; i < kDraws; i++) drawScreen(ge);
    gdk_flush();
  });
  const double asInset = bestOf(5, [&] {
    for (int i = 0; i < kDraws; i++) geInsetCreateImage(ge, ge->workWidget, &inset, &source, &image);
    gdk_flush();
  });
  KvDestroyInsetImage(&image);
  // bestOf times a whole batch in seconds, so 0.05 is printed as 2.50 ms a page.
  std::printf("drawScreen            %8.2f ms a page\n", screen * 1000 / kDraws);
  std::printf("inset, off screen     %8.2f ms a page\n", asInset * 1000 / kDraws);
  std::printf("ratio %.2f (target at most 1.5)\n", asInset / screen);
  geCloseWindow(ge);
  grFreeGraphic(ge);
  return 0;
}
