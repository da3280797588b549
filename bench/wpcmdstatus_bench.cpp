// The menus' command status under the X server on DISPLAY, in one run: WpCmdStatus
// for every command number of the block on a document window with a selection over
// several paragraphs (what the host asks when every menu and tool bar is brought up
// to date), beside one full-window redraw of the same window (DsRedrawScreen, then a
// sync). Prints the times and their ratio (target: at most a tenth).
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "benchargs.h"
#include "dscache.h"
#include "dscoords.h"
#include "dsmain.h"
#include "dswindow.h"
#include "fmmain.h"
#include "kvfontsetup.h"
#include "kvmenubar.h"
#include "kvtaskcall.h"
#include "kvwindow.h"
#include "layoutbench.h"
#include "wpmenu.h"

namespace {

void serverSync() {
  gdk_flush();
  XSync(GDK_DISPLAY_XDISPLAY(gdk_display_get_default()), False);
}

}  // namespace

const char kUsage[] =
    "usage: wpcmdstatus_bench\n"
    "  The menus' command status under the X server on DISPLAY, in one run: WpCmdStatus\n"
    "  for every command number of the block on a document window with a selection over\n"
    "  several paragraphs (what the host asks when every menu and tool bar is brought\n"
    "  up to date), beside one full-window redraw of the same window (DsRedrawScreen,\n"
    "  then a sync).\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!std::getenv("DISPLAY") || !KvDisplayOpen()) {
    std::fprintf(stderr, "wpcmdstatus_bench: no X display on DISPLAY\n");
    return 1;
  }
  RuveCorvexDir = const_cast<char*>(KV_TEXTFONTS_SUITE);
  setenv("HOME", "/nonexistent-home", 1);
  if (KvHostFontSetup() != 1 || !BenchInitFonts("wpcmdstatus_bench")) return 1;
  double read = 1e30;
  WPX* wp = BenchReadTimed("wpcmdstatus_bench", BenchDocument(BenchParagraphs(40)), &read);
  if (!wp) return 1;
  DsInit(wp, 0, 0, 9000, 12000);
  FmInit(wp);
  FmFormatDoc(wp);
  DsDisplay* d = wp->display;
  if (!d || !d->ownDisplay || wp->numPages < 3) {
    std::fprintf(stderr, "wpcmdstatus_bench: no window or too few pages\n");
    return 1;
  }
  DsScrollVertical(wp, DsMilsToPixY(wp, wp->pages[1].y), 0);
  DsRedrawScreen(wp);
  serverSync();
  // A selection over the first twenty beads of the flow.
  wp->selEnd = {wp->flowStart + 1, 0};
  wp->selStart = {std::min(wp->flowStart + 20, wp->numBeads - 2), 0};
  const int start = KelGetModuleStartInd("wp_syms");
  double status = 1e30, redraw = 1e30;
  long sum = 0;
  for (int round = 0; round < 20; ++round) {
    auto t0 = std::chrono::steady_clock::now();
    for (int n = 1; n <= 498; ++n) {
      int flag = 0;
      char text[KV_CMD_TEXT_SIZE];
      sum += WpCmdStatus(wp, "", 0, &flag, start + n, text);
    }
    status = std::min(status, BenchSeconds(t0));
    t0 = std::chrono::steady_clock::now();
    DsRedrawScreen(wp);
    serverSync();
    redraw = std::min(redraw, BenchSeconds(t0));
  }
  std::printf("wpcmdstatus_bench: 498 commands (states summing to %ld)\n", sum / 20);
  std::printf("WpCmdStatus x498 %.3f ms, full-window redraw %.3f ms, ratio %.3f (target <= 0.1)\n", status * 1e3,
              redraw * 1e3, status / redraw);
  WpFreeGlobalStruct(wp);
  return 0;
}
