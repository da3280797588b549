// The rulers of a Dedir window under the X server on DISPLAY, in one run: the ruler
// refresh after a cursor move to another paragraph (the scale, margins, indents and
// tabs given to both rulers and what changed drawn, then a sync), to one of the same
// settings and to an indented one, beside one full-window redraw of the same window
// (DsRedrawScreen, then a sync). Prints the times and the ratios (target: each
// refresh at most a tenth of the redraw).
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "benchargs.h"
#include "dscache.h"
#include "dsmain.h"
#include "dswindow.h"
#include "fmmain.h"
#include "kvfontsetup.h"
#include "kvruler.h"
#include "kvwindow.h"
#include "layoutbench.h"
#include "wpapp.h"
#include "wpapply.h"
#include "wpbead.h"
#include "wppara.h"
#include "wpruler.h"

namespace {

void serverSync() {
  gdk_flush();
  XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
}

void pump() {
  serverSync();
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// The first text bead of the n-th paragraph (from 0).
int textOfParagraph(WPX* wp, int n) {
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_PARAGRAPH && n-- == 0) {
      for (int t = b - 1; t > 0; --t)
        if (WpClassOf(wp, t) == ED_TEXT && (t == 1 || WpClassOf(wp, t - 1) != ED_TEXT)) return t;
      return 0;
    }
  return 0;
}

}  // namespace

const char kUsage[] =
    "usage: wpruler_bench\n"
    "  The rulers of a Dedir window under the X server on DISPLAY, in one run: the\n"
    "  ruler refresh after a cursor move to another paragraph (the scale, margins,\n"
    "  indents and tabs given to both rulers and what changed drawn, then a sync), to\n"
    "  one of the same settings and to an indented one, beside one full-window redraw\n"
    "  of the same window (DsRedrawScreen, then a sync).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
    std::fprintf(stderr, "wpruler_bench: no X display on DISPLAY\n");
    return 1;
  }
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  if (KvHostFontSetup() != 1 || !BenchInitFonts("wpruler_bench")) return 1;
  WPX* wp = nullptr;
  double read = 1e30;
  if (!(wp = BenchReadTimed("wpruler_bench", BenchDocument(BenchParagraphs(40)), &read))) return 1;
  DsInit(wp, 0, 0, 9000, 12000);
  FmInit(wp);
  FmFormatDoc(wp);
  DsDisplay* d = wp->display;
  if (!d || !d->ownDisplay) {
    std::fprintf(stderr, "wpruler_bench: no window\n");
    return 1;
  }
  // The rulers above and left of the work area, as the frame places them.
  WpRuler& r = WpRulerOf(wp);
  GtkWidget* middle = gtk_widget_get_parent(d->workWidget);
  GtkWidget* column = gtk_widget_get_parent(middle);
  r.hRuler = gtk_apphruler_new();
  r.vRuler = gtk_appvruler_new();
  gtk_box_pack_start(GTK_BOX(column), r.hRuler, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(column), r.hRuler, 0);
  gtk_box_pack_start(GTK_BOX(middle), r.vRuler, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(middle), r.vRuler, 0);
  gtk_widget_show(r.hRuler);
  gtk_widget_show(r.vRuler);
  for (int i = 0; i < 20; ++i) pump();
  const int a = textOfParagraph(wp, 1), b = textOfParagraph(wp, 2), c = textOfParagraph(wp, 3);
  if (!a || !b || !c) {
    std::fprintf(stderr, "wpruler_bench: no paragraphs\n");
    return 1;
  }
  // Moves between two paragraphs of the same settings (the ruler keeps its markers)
  // and between a plain one and one indented half an inch (the markers move).
  auto measure = [&](int from, int to, double* refresh, double* redraw) {
    WpSetUnaryCursor(wp, from, 0, false);
    DsUpdateRuler(wp, 1);
    pump();
    const int before = r.portions;
    for (int round = 0; round < 40; ++round) {
      WpSetUnaryCursor(wp, round % 2 ? from : to, 0, false);
      auto t0 = std::chrono::steady_clock::now();
      DsUpdateRuler(wp, 0);
      gdk_window_process_updates(r.hRuler->window, FALSE);
      gdk_window_process_updates(r.vRuler->window, FALSE);
      serverSync();
      *refresh = std::min(*refresh, BenchSeconds(t0));
      t0 = std::chrono::steady_clock::now();
      DsRedrawScreen(wp);
      serverSync();
      *redraw = std::min(*redraw, BenchSeconds(t0));
      pump();
    }
    return r.portions - before == 40;
  };
  double same = 1e30, sameRedraw = 1e30, moved = 1e30, movedRedraw = 1e30;
  const bool sameOk = measure(a, b, &same, &sameRedraw);
  WpRange indented{};
  WpFindRangeOfPara(wp, c, &indented);
  EdSetParaIndents(wp, indented, 500, 500, 0);
  FmFormatDoc(wp);
  const bool movedOk = measure(a, c, &moved, &movedRedraw);
  if (!sameOk || !movedOk) {
    std::fprintf(stderr, "wpruler_bench: a cursor move left the ruler alone\n");
    return 1;
  }
  const double redraw = std::min(sameRedraw, movedRedraw);
  std::printf("wpruler_bench: full-window redraw %.3f ms\n", redraw * 1e3);
  std::printf("ruler refresh after a cursor move, markers kept %.3f ms, ratio %.3f (target <= 0.1)\n", same * 1e3,
              same / redraw);
  std::printf("ruler refresh after a cursor move, indents moved %.3f ms, ratio %.3f (target <= 0.1)\n", moved * 1e3,
              moved / redraw);
  WpFreeGlobalStruct(wp);
  return 0;
}
