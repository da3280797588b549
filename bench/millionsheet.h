// The sheet window the window benches measure: a sheet of 1,000 by 1,000 values in
// a window of 1,000 by 800 pixels on the display, painted once; and the timing
// helpers they share.
#pragma once

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "cellput.h"
#include "evalsheet.h"
#include "kvwindow.h"
#include "ssframe.h"
#include "ssgrid.h"
#include "ssregions.h"

inline double benchNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double benchMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

inline void benchSyncDisplay() {
  KvSyncDisplay();
  gdk_display_sync(gdk_display_get_default());
}

// Fills the sheet and opens its window; before the first paint `beforePaint` runs
// (the edit line's set-up, say). False when no window could be made.
template <class BeforePaint>
bool openMillionCellWindow(SSX* ctx, BeforePaint beforePaint) {
  const int n = 1000;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      const Coord at{r, int16_t(c), 0};
      PutCell(ctx, 2, &at, SS_KIND_NUMBER, double(r * n + c), 0, 0, 0);
    }
  ComputeBounds(ctx);
  ctx->curWin->openCell = Coord{0, 0, 0};
  if (!mkwindow(ctx, 3, "", 0)) return false;
  SSFrame* f = ssFrame(ctx);
  gtk_window_resize(GTK_WINDOW(f->shell), 1000, 800);
  for (int i = 0; i < 20 && f->work->allocation.height < 700; ++i) KvSyncDisplay();
  ssSetWorkAreaSize(ctx, f->work->allocation.width, f->work->allocation.height);
  beforePaint();
  PaintAll(ctx);
  benchSyncDisplay();
  return true;
}
