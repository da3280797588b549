// How much the status line costs after a cursor move, under the X server on
// DISPLAY, in one run: the cursor moved to another line and the status refresh
// (the cursor's status record, its text from "WP_STATUS_LINE@" and the status area
// drawn and sent to the server, as the editor does it without waiting for the
// server), beside a full redraw of the same window waited for with a sync. Medians
// of many rounds; prints the times, the refresh also waited for, the record's own
// share and an idle sync's, and the ratio (target: at most 1/10 of the redraw). Then the status summary macros get
// (built-in 2384) with the cursor on page 90 of a 100-page document, beside
// formatting that document (target: at most 1/1000).
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchargs.h"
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
#include "wpcall.h"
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

// A text place on the page: a guess in proportion to the bead count, walked on
// until the status reports the page.
WpLoc placeOnPage(WPX* wp, int page) {
  auto pageOf = [&](int bead) {
    wp->selStart = wp->selEnd = {bead, 0};
    WpStatus st;
    WpGetStatus(wp, &st);
    const int n = int(st.w[WP_ST_PAGENUM]);
    WpFreeStatus(wp, &st);
    return n;
  };
  int bead = std::clamp(int(int64_t(wp->numBeads) * (2 * page - 1) / (2 * wp->numPages)), 1, wp->numBeads - 1);
  for (int step = 0; step < wp->numBeads && bead > 0 && bead < wp->numBeads; ++step) {
    if (WpClassOf(wp, bead) == ED_TEXT) {
      const int n = pageOf(bead);
      if (n == page) return {bead, 1};
      bead += n < page ? 1 : -1;
    } else {
      ++bead;
    }
  }
  return {};
}

// Formatting a 100-page document against the status summary on its page 90.
int summaryAgainstFormatting() {
  double read = 1e30;
  WPX* wp = BenchReadTimed("wpstatus_bench", BenchDocument(BenchParagraphs(100 * 10)), &read);
  if (!wp) return 1;
  FmInit(wp);
  // Formatting once: a second pass would find every page formatted already.
  auto t0 = std::chrono::steady_clock::now();
  FmFormatDoc(wp);
  const double f = BenchSeconds(t0);
  if (wp->numPages < 90) {
    std::fprintf(stderr, "wpstatus_bench: only %d pages\n", wp->numPages);
    return 1;
  }
  const WpLoc at = placeOnPage(wp, 90);
  if (!at.bead) return 1;
  std::vector<double> summary;
  for (int round = 0; round < 200; ++round) {
    wp->selStart = wp->selEnd = at;
    t0 = std::chrono::steady_clock::now();
    KelData r = WpKelDoIt(wp, 2384, KV_NULL, KV_NULL, KV_NULL, KV_NULL, KV_NULL);
    summary.push_back(BenchSeconds(t0));
    if (round == 0 && KvIntFromArray(r, WP_ST_PAGENUM) != 90) {
      std::fprintf(stderr, "wpstatus_bench: the summary says page %d\n", KvIntFromArray(r, WP_ST_PAGENUM));
      return 1;
    }
    KvFreeData(r);
  }
  const double s = median(summary);
  std::printf("status summary (2384) on page 90 of %d pages %.4f ms, formatting the document %.1f ms, "
              "ratio %.6f (target <= 0.001)\n",
              wp->numPages, s * 1e3, f * 1e3, s / f);
  return 0;
}

}  // namespace

const char kUsage[] =
    "usage: wpstatus_bench\n"
    "  How much the status line costs after a cursor move, under the X server on\n"
    "  DISPLAY, in one run: the cursor moved to another line and the status refresh\n"
    "  (the cursor's status record, its text from \"WP_STATUS_LINE@\" and the status area\n"
    "  drawn and sent to the server, as the editor does it without waiting for the\n"
    "  server), beside a full redraw of the same window waited for with a sync.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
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
  std::vector<double> status, synced, full, record, idle;
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  for (int round = 0; round < 400; ++round) {
    wp->selStart = wp->selEnd = round % 2 ? a : b;
    auto t0 = std::chrono::steady_clock::now();
    WpRefreshStatusLine(wp);
    if (round % 4 < 2) {
      // As the editor runs it: the drawing sent to the server, not waited for.
      XFlush(x);
      status.push_back(BenchSeconds(t0));
      serverSync();
    } else {
      serverSync();
      synced.push_back(BenchSeconds(t0));
    }
    t0 = std::chrono::steady_clock::now();
    WpStatus st;
    WpGetStatus(wp, &st);
    WpFreeStatus(wp, &st);
    record.push_back(BenchSeconds(t0));
    t0 = std::chrono::steady_clock::now();
    serverSync();
    idle.push_back(BenchSeconds(t0));
    if (round % 8) continue;
    t0 = std::chrono::steady_clock::now();
    DsRedrawScreen(wp);
    serverSync();
    full.push_back(BenchSeconds(t0));
  }
  const double s = median(status), r = median(full);

  std::printf("wpstatus_bench: window %dx%d, %d pages, status line \"%s\"\n", d->winWidth, d->winHeight,
              wp->numPages, KvStatusAreaText(f->status));
  const double w = median(synced);
  std::printf("status refresh after a cursor move %.3f ms, sent and not waited for (waited for with a sync "
              "%.3f ms, ratio %.3f; its record alone %.3f ms, a sync with nothing to do %.3f ms), full-window "
              "redraw with its sync %.3f ms, ratio %.3f (target <= 0.1)\n",
              s * 1e3, w * 1e3, w / r, median(record) * 1e3, median(idle) * 1e3, r * 1e3, s / r);
  WpFieldMacroHook = nullptr;
  return summaryAgainstFormatting();
}
