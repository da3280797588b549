// Typing and committing under the display (DISPLAY, Xvfb in the runs): 1,000
// characters typed through the key path (the host's key table, then the edit line
// and the in-cell editor with their redraw, and a sync after each) beside drawing the
// same growing text with gdk_draw_text and a sync after each; and a formula committed
// into a sheet of 1,000 by 1,000 values with its cell repainted by the update pass.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cellput.h"
#include "evalsheet.h"
#include "kvwindow.h"
#include "rowcol.h"
#include "ssedline.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "sskeys.h"
#include "ssregions.h"
#include "millionsheet.h"
#include "suitedirs.h"
#include "benchargs.h"


int main(int argc, char** argv) {
  BenchArguments(argc, argv, "usage: ssedit_bench\n  typing 1,000 characters and committing a formula on a 1,000 x 1,000 sheet\n", 0);
  if (!std::getenv("DISPLAY")) {
    // Nothing measured: the run fails.
    std::fprintf(stderr, "ssedit_bench: no display\n");
    return 1;
  }
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  EvalSheet s;
  SSX* ctx = s.ctx;
  if (!openMillionCellWindow(ctx, [&] { InitEditLine(ctx); })) return 1;

  // Typing: each key through the host's table and the editors, then a sync.
  const SSMenuBar* bar = KelFindMenuBar(0);
  const char* letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string typed;
  double t0 = benchNow();
  for (int i = 0; i < 1000; ++i) {
    const SSKeyAnswer a = ProcessKeyEvent(bar, uint32_t(letters[i % 36]), 0);
    int refused = 0;
    HandleTyping(ctx, ssActiveEditor(ctx), a.text, &refused);
    if (refused) return 1;
    benchSyncDisplay();
    typed += a.text;
  }
  const double typing = benchNow() - t0;
  EditOff(ctx);
  PaintAll(ctx);
  benchSyncDisplay();
  // The same growing text drawn where the edit line draws it.
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gdk_gc_new(d);
  SSEditLine* e = ssEditLine(ctx);
  GdkFont* font = static_cast<GdkFont*>(e->textFont);
  if (!font) return 1;
  t0 = benchNow();
  for (int i = 1; i <= 1000; ++i) {
    gdk_draw_text(d, font, gc, e->originX + e->textLeft, font->ascent + 2, typed.c_str(), i);
    benchSyncDisplay();
  }
  const double drawing = benchNow() - t0;
  g_object_unref(gc);
  PaintAll(ctx);
  benchSyncDisplay();

  // A formula committed into a cell of the big sheet, with the update pass.
  std::vector<double> commits;
  for (int i = 0; i < 50; ++i) {
    ctx->curWin->openCell = Coord{2 + i % 10, int16_t(1 + i % 5), 0};
    int refused = 0;
    HandleTyping(ctx, ssActiveEditor(ctx), "=A1+B2*2", &refused);
    benchSyncDisplay();
    const double c0 = benchNow();
    if (AutoClose(ctx, ssActiveEditor(ctx)) != 1) return 1;
    ssMainLoop(ctx);
    benchSyncDisplay();
    commits.push_back(benchNow() - c0);
  }
  const double commit = benchMedian(commits);
  std::printf("typing 1000 characters through the key path: %.1f ms\n", typing * 1000);
  std::printf("gdk_draw_text of the growing text:           %.1f ms\n", drawing * 1000);
  std::printf("ratio: %.2f (limit 2)\n", typing / drawing);
  std::printf("commit of a formula on 1,000 x 1,000 with the repaint: %.2f ms median of 50 (limit 16)\n",
              commit * 1000);
  return typing / drawing <= 2 && commit < 0.016 ? 0 : 2;
}
