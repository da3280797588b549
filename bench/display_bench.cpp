// The Dedir display under the X server on DISPLAY, in one run: a full-window
// redraw of a text page (DsRedrawScreen, then a sync) beside drawing the same
// strings at the same places with gdk_draw_text (the limit of any screen-font
// drawing); and the next page shown with the cache cold (its copy made and
// converted) beside the same page shown again with the cache warm. Prints the times
// and their ratios (targets: the redraw at most 2x gdk_draw_text; the warm showing
// at most 1/3 of the cold one).
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "benchargs.h"
#include "dscache.h"
#include "dscoords.h"
#include "dsfit.h"
#include "dsfonts.h"
#include "dsmain.h"
#include "dswindow.h"
#include "fmmain.h"
#include "kvfont.h"
#include "kvfontsetup.h"
#include "kvwindow.h"
#include "layoutbench.h"

namespace {

void serverSync() {
  gdk_flush();
  XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
}

struct Text {
  GdkFont* font;
  int x, y;
  std::string bytes;
};

}  // namespace

const char kUsage[] =
    "usage: display_bench\n"
    "  The Dedir display under the X server on DISPLAY, in one run: a full-window\n"
    "  redraw of a text page (DsRedrawScreen, then a sync) beside drawing the same\n"
    "  strings at the same places with gdk_draw_text (the limit of any screen-font\n"
    "  drawing); and the next page shown with the cache cold (its copy made and\n"
    "  converted) beside the same page shown again with the cache warm.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
    std::fprintf(stderr, "display_bench: no X display on DISPLAY\n");
    return 1;
  }
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  if (KvHostFontSetup() != 1 || !BenchInitFonts("display_bench")) return 1;
  WPX* wp = nullptr;
  double read = 1e30;
  if (!(wp = BenchReadTimed("display_bench", BenchDocument(BenchParagraphs(40)), &read))) return 1;
  DsInit(wp, 0, 0, 9000, 12000);
  FmInit(wp);
  FmFormatDoc(wp);
  DsDisplay* d = wp->display;
  if (!d || !d->ownDisplay || wp->numPages < 3) {
    std::fprintf(stderr, "display_bench: no window or too few pages\n");
    return 1;
  }
  // A text page in the window.
  DsScrollVertical(wp, DsMilsToPixY(wp, wp->pages[1].y), 0);
  DsRedrawScreen(wp);
  serverSync();
  // The strings of the window's text gobs as drawn, at the places they are drawn.
  std::vector<Text> texts;
  for (int p = 0; p < d->dispPageCount; ++p) {
    FmPage& page = d->dispPages[p];
    for (int r = 0; r < page.numRects; ++r)
      for (int u = 0; u < page.rects[r].numURects; ++u)
        for (int l = 0; l < page.rects[r].urects[u].numLines; ++l) {
          FmLine& line = page.rects[r].urects[u].lines[l];
          for (int g = 0; g < line.numGobs; ++g) {
            FmGob& gob = line.gobs[g];
            if (gob.kind != FM_TEXT || !gob.text || !*gob.text || !DsGobOnScreen(wp, &gob)) continue;
            auto* sm = static_cast<ScreenMetrics*>(DsGetFontFromAttrDex(wp, gob.attrDex));
            int x, y;
            DsScreenPosOfGob(wp, &gob, &x, &y);
            if (sm && sm->font) texts.push_back({static_cast<GdkFont*>(sm->font), x, y + gob.ascent, gob.text});
          }
        }
  }
  GdkGC* gc = gdk_gc_new(d->xWindow);
  double redraw = 1e30, peer = 1e30, cold = 1e30, warm = 1e30;
  const int next = DsMilsToPixY(wp, wp->pages[2].y);
  for (int round = 0; round < 20; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    DsRedrawScreen(wp);
    serverSync();
    redraw = std::min(redraw, BenchSeconds(t0));
    t0 = std::chrono::steady_clock::now();
    for (const Text& t : texts) gdk_draw_text(d->xWindow, t.font, gc, t.x, t.y, t.bytes.data(), int(t.bytes.size()));
    serverSync();
    peer = std::min(peer, BenchSeconds(t0));
    // The next page: first with nothing cached (the formatter keeps only the
    // contents of pages shown), then again with its copy kept.
    DsTossCache(wp);
    t0 = std::chrono::steady_clock::now();
    DsScrollVertical(wp, next, 0);
    serverSync();
    cold = std::min(cold, BenchSeconds(t0));
    DsScrollVertical(wp, next - 1, 0);
    t0 = std::chrono::steady_clock::now();
    DsScrollVertical(wp, next, 0);
    serverSync();
    warm = std::min(warm, BenchSeconds(t0));
    DsScrollVertical(wp, DsMilsToPixY(wp, wp->pages[1].y), 0);
  }
  std::printf("display_bench: %zu strings on the page\n", texts.size());
  std::printf("redraw %.3f ms, gdk_draw_text %.3f ms, ratio %.2f (target <= 2)\n", redraw * 1e3, peer * 1e3,
              redraw / peer);
  std::printf("next page cold %.3f ms, warm %.3f ms, warm/cold %.3f (target <= 0.333)\n", cold * 1e3, warm * 1e3,
              warm / cold);
  g_object_unref(gc);
  WpFreeGlobalStruct(wp);
  return 0;
}
