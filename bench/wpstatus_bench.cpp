// How much the status line costs after a cursor move, under the X server on
// DISPLAY, in one run: the cursor moved to another line and the status refresh
// (the cursor's status record, its text from "WP_STATUS_LINE@" and the status area
// drawn, then a sync), beside a full redraw of the same window. Medians of many
// rounds; prints the times, the record's own share and an idle sync's, and the
// ratio (target: at most 1/10 of the redraw).
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "dscache.h"
#include "dsmain.h"
#include "dswindow.h"
#include "fmmain.h"
#include "kvfontsetup.h"
#include "kvgewidgets.h"
#include "kvmodules.h"
#include "kvwindow.h"
#include "layoutbench.h"
#include "wpbead.h"
#include "wpevaluators.h"
#include "wpframe.h"
#include "wpstatus.h"

namespace {

void serverSync() {
  KvSyncDisplay();
  XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// "WP_STATUS_LINE@" as the package has it, without the host's registry.
int statusLine(WPX*, const char*, const KelData* args, int count, KelData* result) {
  KelData array = KvMakeArray(0);
  for (int i = 0; i < count; ++i) array = KvAddDataToArray(array, i, KvCopyData(args[i]));
  WpKelStatusLine(array, nullptr);
  KvFreeData(array);
  *result = KelRetData;
  KelRetData = KV_NULL;
  return 0;
}

// Text places on two lines far apart on the first page.
void twoPlaces(WPX* wp, WpLoc* a, WpLoc* b) {
  int seen = 0;
  for (int i = 1; i < wp->numBeads; ++i)
    if (WpClassOf(wp, i) == ED_TEXT) {
      if (++seen == 2) *a = {i, 1};
      if (seen == 8) *b = {i, 1};
    }
}

}  // namespace

int main() {
  if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
    std::fprintf(stderr, "wpstatus_bench: no X display on DISPLAY\n");
    return 1;
  }
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  if (KvHostFontSetup() != 1 || !BenchInitFonts("wpstatus_bench")) return 1;
  double read = 1e30;
  WPX* wp = BenchReadTimed("wpstatus_bench", BenchDocument(BenchParagraphs(40)), &read);
  if (!wp) return 1;
  wp->taskInstance = true;
  DsInit(wp, 0, 0, 9000, 12000);
  FmInit(wp);
  FmFormatDoc(wp);
  DsDisplay* d = wp->display;
  WpFrameWidgets* f = WpFrameOf(wp);
  if (!d || !d->ownDisplay || !f || !f->status || wp->numPages < 2) {
    std::fprintf(stderr, "wpstatus_bench: no window or too few pages\n");
    return 1;
  }
  WpFieldMacroHook = statusLine;
  DsRedrawScreen(wp);
  serverSync();
  WpLoc a{}, b{};
  twoPlaces(wp, &a, &b);
  if (!a.bead || !b.bead) return 1;
  std::vector<double> status, full, record, idle;
  for (int round = 0; round < 200; ++round) {
    wp->selStart = wp->selEnd = round % 2 ? a : b;
    auto t0 = std::chrono::steady_clock::now();
    WpRefreshStatusLine(wp);
    serverSync();
    status.push_back(BenchSeconds(t0));
    t0 = std::chrono::steady_clock::now();
    WpStatus st;
    WpGetStatus(wp, &st);
    WpFreeStatus(wp, &st);
    record.push_back(BenchSeconds(t0));
    t0 = std::chrono::steady_clock::now();
    serverSync();
    idle.push_back(BenchSeconds(t0));
    if (round % 4) continue;
    t0 = std::chrono::steady_clock::now();
    DsRedrawScreen(wp);
    serverSync();
    full.push_back(BenchSeconds(t0));
  }
  const double s = median(status), r = median(full);

  std::printf("wpstatus_bench: window %dx%d, %d pages, status line \"%s\"\n", d->winWidth, d->winHeight,
              wp->numPages, KvStatusAreaText(f->status));
  std::printf("status refresh after a cursor move %.3f ms (its record alone %.3f ms, a sync with nothing to do "
              "%.3f ms), full-window redraw %.3f ms, ratio %.3f (target <= 0.1)\n",
              s * 1e3, median(record) * 1e3, median(idle) * 1e3, r * 1e3, s / r);
  WpFieldMacroHook = nullptr;
  return 0;
}
