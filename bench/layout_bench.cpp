// Laying out the text of a generated document of about 500 pages (mixed faces,
// tabs, tables) into urects of its column width, beside the reader reading the
// same document in the same run; and laying one page again with the line cache
// on, beside the same without it. Prints the times and their ratios (targets: the
// layout at most 2x the read, the cached re-layout at most a third of the uncached).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "benchargs.h"
#include "fmurect.h"
#include "fmutils.h"
#include "fmwork.h"
#include "layoutbench.h"
#include "kvtaskmem.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpread.h"

const char kUsage[] =
    "usage: layout_bench\n"
    "  Laying out the text of a generated document of about 500 pages (mixed faces,\n"
    "  tabs, tables) into urects of its column width, beside the reader reading the\n"
    "  same document in the same run; and laying one page again with the line cache on,\n"
    "  beside the same without it.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!BenchInitFonts("layout_bench")) return 1;
  const std::string text = BenchMixedDocument(5000);
  double readBest = 1e30, layoutBest = 1e30, cachedBest = 1e30, uncachedBest = 1e30;
  int pages = 0;
  for (int round = 0; round < 3; ++round) {
    WPX* wp = BenchReadTimed("layout_bench", text, &readBest);
    if (!wp) return 1;

    FmPage page{};
    auto t0 = std::chrono::steady_clock::now();
    WpLoc at{wp->flowStart + 1, 0};
    int n = 0;
    WpLoc middle{};
    while (at.bead && at.bead < wp->flowEnd) {
      if (n == 250) middle = at;
      const WpLoc next = BenchLayPage(wp, &page, at);
      ++n;
      if (next.bead == at.bead && next.offset == at.offset) break;
      at = next;
    }
    layoutBest = std::min(layoutBest, BenchSeconds(t0));
    pages = n;

    // One page again: its lines thrown away into the cache and taken back.
    BenchLayPage(wp, &page, middle);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
      FmActivateLineCache(wp);
      BenchLayPage(wp, &page, middle);
      FmDeactivateLineCache(wp);
    }
    cachedBest = std::min(cachedBest, BenchSeconds(t0) / 20);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) BenchLayPage(wp, &page, middle);
    uncachedBest = std::min(uncachedBest, BenchSeconds(t0) / 20);
    FmCleanPage(wp, &page);
    WpFreeGlobalStruct(wp);
  }
  std::printf("document: %.1f MB, %d pages of %d mils\n", double(text.size()) / 1e6, pages, kBenchPageHeight);
  std::printf("read (wpDocReader): %.3f s   layout: %.3f s   layout/read: %.2f (target <= 2)\n", readBest, layoutBest,
              layoutBest / readBest);
  std::printf("one page again: cache on %.3f ms, off %.3f ms   on/off: %.2f (target <= 0.33)\n", cachedBest * 1e3,
              uncachedBest * 1e3, cachedBest / uncachedBest);
  return 0;
}
