// Scrolling and find over a sheet of 1,000 by 1,000 values under the display
// (DISPLAY, Xvfb in the runs): a page down (PageRows, the update pass and a sync)
// beside drawing the newly shown strings with gdk_draw_text, a one-row scroll beside
// the page (each with the loop's update pass and the sliders), and a find of an absent text over the million cells beside formatting
// every cell's display text once. Medians of 100 runs (the find: of 5).
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cellput.h"
#include "entrysvc.h"
#include "evalsheet.h"
#include "kvwindow.h"
#include "rowcol.h"
#include "ssfind.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssregions.h"
#include "ssscroll.h"
#include "millionsheet.h"
#include "suitedirs.h"
#include "benchargs.h"


int main(int argc, char** argv) {
  BenchArguments(argc, argv, "usage: sswork_bench\n  page, row scroll and find on a 1,000 x 1,000 sheet of values\n", 0);
  if (!std::getenv("DISPLAY")) {
    // Nothing measured: the run fails.
    std::fprintf(stderr, "sswork_bench: no display\n");
    return 1;
  }
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  EvalSheet s;
  SSX* ctx = s.ctx;
  if (!openMillionCellWindow(ctx, [&] {})) return 1;
  const int n = 1000;
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gdk_gc_new(d);
  GdkFont* font = ssGridFont(ctx, nullptr);
  const SSGridView& g = ssGridView(ctx);

  // The strings a page shows, drawn where the grid draws them.
  auto drawShown = [&] {
    for (size_t r = 0; r < g.rows.size(); ++r)
      for (size_t c = 0; c < g.cols.size(); ++c) {
        const uint32_t id = GetCell(ctx, g.cols[c], g.rows[r], 0);
        if (!id) continue;
        char buf[SS_DSP_BUFFER];
        NewDspStr(ctx, id, CellPtr(ctx, id), g.colWidths[c], buf, 1);
        int x = 0, w = 0, y = 0, h = 0;
        CoordToXY(ctx, int(r), int(c), &x, &w, &y, &h);
        gdk_draw_text(d, font, gc, x + 2, y + h - 6, buf, int(std::strlen(buf)));
      }
  };
  auto restart = [&] {
    if (ctx->curWin->topLeft.row < n - 100) return;
    ctx->curWin->topLeft = Coord{0, 0, 0};
    SSInvalidateLayout(ctx);
    PaintAll(ctx);
    benchSyncDisplay();
  };
  std::vector<double> pages, texts, rows;
  for (int i = 0; i < 100; ++i) {
    restart();
    double t0 = benchNow();
    ssSetKeyDriven(ctx, true);
    PageRows(ctx, 1);
    ssSetKeyDriven(ctx, false);
    ssMainLoop(ctx);  // the update pass, the sliders and a sync, as the task's loop runs them
    benchSyncDisplay();
    pages.push_back(benchNow() - t0);
    t0 = benchNow();
    drawShown();
    benchSyncDisplay();
    texts.push_back(benchNow() - t0);
  }
  for (int i = 0; i < 100; ++i) {
    restart();
    const double t0 = benchNow();
    ScrollRows(ctx, 1);
    ssMainLoop(ctx);
    benchSyncDisplay();
    rows.push_back(benchNow() - t0);
  }
  // The copy alone, which the server does for the scroll.
  std::vector<double> copies;
  for (int i = 0; i < 100; ++i) {
    const double t0 = benchNow();
    SSUpDownScroll(ctx, 20, i % 2 ? 1 : -1);
    benchSyncDisplay();
    copies.push_back(benchNow() - t0);
  }
  SSInvalidateLayout(ctx);
  PaintAll(ctx);
  benchSyncDisplay();
  // Find an absent text over every cell, beside formatting each display text once.
  std::vector<double> finds, formats;
  for (int i = 0; i < 5; ++i) {
    ctx->curWin->openCell = Coord{0, 0, 0};
    double t0 = benchNow();
    FindReplace(ctx, SS_FIND, nullptr, "absent", "", 0, 0, 1, 0);
    finds.push_back(benchNow() - t0);
    t0 = benchNow();
    size_t length = 0;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) {
        const uint32_t id = GetCell(ctx, c, r, 0);
        char buf[SS_DSP_BUFFER];
        NewDspStr(ctx, id, CellPtr(ctx, id), -1, buf, 0);
        length += std::strlen(buf);
      }
    formats.push_back(benchNow() - t0);
    if (length == 0) return 1;
  }
  const double page = benchMedian(pages), text = benchMedian(texts), row = benchMedian(rows), find = benchMedian(finds),
               format = benchMedian(formats);
  std::printf("page down %.3f ms (under 16), its strings with gdk_draw_text %.3f ms: ratio %.2f (at most 2)\n",
              page * 1e3, text * 1e3, page / text);
  std::printf("one-row scroll %.3f ms: %.2f of a page (at most 0.2); the server's copy of the picture alone %.3f ms\n",
              row * 1e3, row / page, benchMedian(copies) * 1e3);
  std::printf("find of an absent text %.1f ms, formatting every display text %.1f ms: ratio %.2f (at most 2)\n",
              find * 1e3, format * 1e3, find / format);
  g_object_unref(gc);
  SSRemoveWindow(ctx);
  return 0;
}
