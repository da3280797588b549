// How fast the Dedir window follows typing, under the X server on DISPLAY, in one
// run: a typed character drawn through the quick path (inserted at the cursor, its
// line laid out again and redrawn, then a sync) beside a full-window redraw; and a
// paragraph inserted on a full page (laid out again, the window updated
// incrementally) beside a full redraw of that page. Medians of many rounds; prints
// the times and the ratios (targets: a character below 16 ms and at most 1/5 of
// the full redraw; the new line at most 1/2 of the page's redraw).
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchargs.h"
#include "dscache.h"
#include "dscoords.h"
#include "dsmain.h"
#include "dswindow.h"
#include "fmmain.h"
#include "fmquick.h"
#include "kvfont.h"
#include "kvfontsetup.h"
#include "kvwindow.h"
#include "layoutbench.h"
#include "wpbead.h"
#include "wptop.h"

namespace {

void serverSync() {
  gdk_flush();
  XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A place in the middle of the first page's text.
WpLoc middleOfPage(WPX* wp) {
  int seen = 0;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_TEXT && ++seen == 6) return {b, 10};
  return {0, 0};
}

}  // namespace

const char kUsage[] =
    "usage: dsupdate_bench\n"
    "  How fast the Dedir window follows typing, under the X server on DISPLAY, in one\n"
    "  run: a typed character drawn through the quick path (inserted at the cursor, its\n"
    "  line laid out again and redrawn, then a sync) beside a full-window redraw; and a\n"
    "  paragraph inserted on a full page (laid out again, the window updated\n"
    "  incrementally) beside a full redraw of that page.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
    std::fprintf(stderr, "dsupdate_bench: no X display on DISPLAY\n");
    return 1;
  }
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  if (KvHostFontSetup() != 1 || !BenchInitFonts("dsupdate_bench")) return 1;
  double read = 1e30;
  WPX* wp = BenchReadTimed("dsupdate_bench", BenchDocument(BenchParagraphs(40)), &read);
  if (!wp) return 1;
  DsInit(wp, 0, 0, 9000, 12000);
  FmInit(wp);
  FmFormatDoc(wp);
  DsDisplay* d = wp->display;
  if (!d || !d->ownDisplay || wp->numPages < 2) {
    std::fprintf(stderr, "dsupdate_bench: no window or too few pages\n");
    return 1;
  }
  DsRedrawScreen(wp);
  serverSync();
  const WpLoc at = middleOfPage(wp);
  if (!at.bead) return 1;
  wp->selStart = wp->selEnd = at;
  WpQuickFormatLocationHook = FmSetQuickFormatLocation;
  WpQuickFormatHook = FmQuickFormat;
  // Each edit is timed twice, alternately: drawing on the window, and with the
  // window's drawing off (the same layout and copies; batch draws nothing), so
  // that the drawing's own share is the difference.
  std::vector<double> typed, typedBatch, full, line, lineBatch, page;
  auto idle = [&] {
    for (int i = 0; i < 100 && FmQuickPending(wp); ++i) FmDoQuickBackGroundWork(wp);
    for (int i = 0; i < 1000 && wp->layoutChanged; ++i) FmDoBackGroundWork(wp);
  };
  for (int round = 0; round < 80; ++round) {
    d->batch = round % 2;
    auto t0 = std::chrono::steady_clock::now();
    FmSetQuickFormatLocation(wp);
    WpInsertWTextAtCursor(wp, "x", false, false);
    FmQuickFormat(wp, 0);
    serverSync();
    (d->batch ? typedBatch : typed).push_back(BenchSeconds(t0));
    idle();
    d->batch = false;
    t0 = std::chrono::steady_clock::now();
    DsRedrawScreen(wp);
    serverSync();
    full.push_back(BenchSeconds(t0));
  }
  // A new paragraph near the top of the full first page: everything below moves.
  FmRectangle band{};
  for (int round = 0; round < 40; ++round) {
    d->batch = round % 2;
    wp->selStart = wp->selEnd = at;
    auto t0 = std::chrono::steady_clock::now();
    WpInsertParagraph(wp);
    idle();
    serverSync();
    (d->batch ? lineBatch : line).push_back(BenchSeconds(t0));
    d->batch = false;
    FmPage* shown = DsPageFromFmPage(wp, &wp->pages[0]);
    if (!shown || !DsPageClipsScreen(wp, shown, &band)) return 1;
    t0 = std::chrono::steady_clock::now();
    DsExpose(wp, band.x, band.y, band.width, band.height, nullptr);
    serverSync();
    page.push_back(BenchSeconds(t0));
  }
  const double t = median(typed), tb = median(typedBatch), f = median(full);
  const double l = median(line), lb = median(lineBatch), p = median(page);
  std::printf("dsupdate_bench: window %dx%d, %d pages\n", d->winWidth, d->winHeight, wp->numPages);
  std::printf("typed character %.3f ms (layout without drawing %.3f ms), full-window redraw %.3f ms, ratio %.3f "
              "(targets: < 16 ms, <= 0.2)\n",
              t * 1e3, tb * 1e3, f * 1e3, t / f);
  std::printf("new line on a full page %.3f ms (layout without drawing %.3f ms: drawing %.3f ms), page redraw %.3f ms, "
              "drawing/redraw %.3f (target <= 0.5)\n",
              l * 1e3, lb * 1e3, (l - lb) * 1e3, p * 1e3, (l - lb) / p);
  WpQuickFormatLocationHook = nullptr;
  WpQuickFormatHook = nullptr;
  WpFreeGlobalStruct(wp);
  return 0;
}
