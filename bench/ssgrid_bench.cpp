// The grid's repaint under the display (DISPLAY, Xvfb in the runs): a full repaint
// (PaintAll and a sync) of a window of at least 2,000 visible cells of numbers and
// short texts beside drawing the same strings at the same places with gdk_draw_text
// and a sync, and the repaint after one changed cell beside the full one.
#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "besttime.h"
#include "evalsheet.h"
#include "entrysvc.h"
#include "kvwindow.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssregions.h"
#include "ssunits.h"
#include "suitedirs.h"
#include "benchargs.h"

int main(int argc, char** argv) {
  BenchArguments(argc, argv, "usage: ssgrid_bench\n  repaint of a grid of 2,000 cells beside gdk_draw_text of its strings\n", 0);
  if (!std::getenv("DISPLAY")) {
    // Nothing measured: the run fails.
    std::fprintf(stderr, "ssgrid_bench: no display\n");
    return 1;
  }
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  EvalSheet s;
  SSX* ctx = s.ctx;
  ctx->doc->gridStyle = 2;
  const int rows = 48, cols = 44;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      ctx->curWin->openCell = Coord{r, int16_t(c), 0};
      const std::string entry = (r + c) % 2 ? std::to_string(r * 100 + c) : std::string(1, 't').append(std::to_string(c));
      LoadCell(ctx, entry.c_str());
    }
  auto* view = static_cast<ViewObj*>(ObjPtr(ctx, ctx->curWin->view));
  view->defColWidth = 3;
  ctx->curWin->openCell = Coord{0, 0, 0};
  if (!mkwindow(ctx, 3, "", 0)) return 1;
  SSFrame* f = ssFrame(ctx);
  gtk_window_resize(GTK_WINDOW(f->shell), 1260, 1000);
  for (int i = 0; i < 20 && f->work->allocation.height < 900; ++i) KvSyncDisplay();
  ssSetWorkAreaSize(ctx, f->work->allocation.width, f->work->allocation.height);
  PaintAll(ctx);
  KvSyncDisplay();
  const SSGridView& g = ssGridView(ctx);
  const size_t cells = g.rows.size() * g.cols.size();
  // The same strings at the same places: each visible cell's display text.
  struct Text {
    std::string s;
    int x, y;
  };
  std::vector<Text> texts;
  for (size_t r = 0; r < g.rows.size(); ++r)
    for (size_t c = 0; c < g.cols.size(); ++c) {
      const uint32_t id = GetCell(ctx, g.cols[c], g.rows[r], 0);
      if (!id) continue;
      char buf[SS_DSP_BUFFER];
      NewDspStr(ctx, id, CellPtr(ctx, id), g.colWidths[c], buf, 1);
      int x = 0, w = 0, y = 0, h = 0;
      CoordToXY(ctx, int(r), int(c), &x, &w, &y, &h);
      texts.push_back({buf, x + 2, y + h - 6});
    }
  GdkDrawable* d = ssGridDrawable(ctx);
  GdkGC* gc = gdk_gc_new(d);
  GdkFont* font = ssGridFont(ctx, nullptr);
  const int runs = 40;
  const double full = bestOf(runs, [&] {
    PaintAll(ctx);
    KvSyncDisplay();
    gdk_display_sync(gdk_display_get_default());
  });
  const double plain = bestOf(runs, [&] {
    for (const Text& t : texts) gdk_draw_text(d, font, gc, t.x, t.y, t.s.data(), int(t.s.size()));
    KvSyncDisplay();
    gdk_display_sync(gdk_display_get_default());
  });
  int n = 0;
  const double one = bestOf(runs, [&] {
    ctx->curWin->openCell = Coord{5, 5, 0};
    LoadCell(ctx, std::to_string(++n).c_str());
    SSUpdateDisplay(ctx);
    KvSyncDisplay();
    gdk_display_sync(gdk_display_get_default());
  });
  std::printf("visible cells: %zu (%zu rows, %zu columns)\n", cells, g.rows.size(), g.cols.size());
  std::printf("full repaint %.3f ms, gdk_draw_text of the strings %.3f ms: ratio %.2f (at most 2)\n", full * 1e3,
              plain * 1e3, full / plain);
  std::printf("one changed cell %.3f ms: %.1f%% of the full repaint (at most 5%%)\n", one * 1e3, 100 * one / full);
  g_object_unref(gc);
  SSRemoveWindow(ctx);
  return cells >= 2000 ? 0 : 1;
}
