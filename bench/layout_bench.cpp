// Laying out the text of a generated document of about 500 pages (mixed faces,
// tabs, tables) into urects of its column width, beside the reader reading the
// same document in the same run; and laying one page again with the line cache
// on, beside the same without it. Prints the times and their ratios (targets: the
// layout at most 2x the read, the cached re-layout at most a third of the uncached).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fmurect.h"
#include "fmutils.h"
#include "fmwork.h"
#include "layoutbench.h"
#include "kvtaskmem.h"
#include "suitedirs.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpread.h"

namespace {

constexpr int kColumn = 6500, kPageHeight = 9000;

std::string generated(int paragraphs) {
  static const char* const words[] = {"layout", "of", "the", "generated", "document", "with", "words", "in",
                                      "several", "faces", "and", "sizes", "tabs", "between", "columns", "text"};
  std::string s = "*BEGIN RIVAD VERSION=500/320 ENCODING=7BIT\n<Corvex Dedir>\n<Globals levelIndent:500 hyphMethod:4>\n"
                  "<start_styles>\n<style \"Normal\" face:\"Times\" size:12 hyphenate >\n<style \"Body\" parent "
                  "\"Normal\" leftIndent:360 >\n<end_styles>\n<start_flow>\n";
  unsigned r = 1;
  auto next = [&] { return (r = r * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < paragraphs; ++i) {
    if (i % 25 == 24) {
      // A table row of three cells.
      s += "<row_start>\n";
      for (int c = 0; c < 3; ++c) {
        s += "<text \"cell " + std::to_string(i) + " " + words[next() % 16] + " " + words[next() % 16] + "\">\n";
        s += "<para \"Normal\">\n";
        s += c == 2 ? "<cell_end lastCellInRow >\n" : "<cell_end >\n";
      }
      continue;
    }
    std::string t;
    for (int w = 0; w < 60; ++w) t += std::string(words[next() % 16]) + (w % 17 == 16 ? "\\t" : " ");
    // Split at a space, never inside an escape.
    const size_t half = t.rfind(' ', t.size() / 2) + 1;
    s += "<text \"" + t.substr(0, half) + "\">\n";
    s += i % 3 ? "<text \"" + t.substr(half) + "\" face:\"Helvetica\" size:10 >\n"
               : "<text \"" + t.substr(half) + "\" bold italic >\n";
    s += i % 2 ? "<para \"Body\">\n" : "<para \"Normal\" justifyFull >\n";
  }
  s += "<section  pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 bottomMargin:1000 "
       "bindingMargin:0 sectNumFmt:-1 pageNumFmt:0>\n<end_flow>\n<end_document>\n*END RIVAD\n";
  return s;
}

// Lays the flow from start into the page's rect: plain urects down the column, and
// a row of cell urects side by side where a table row starts. The end location.
WpLoc layPage(WPX* wp, FmPage* page, WpLoc start) {
  FmRect* r = FmFirstFlowRect(wp, page);
  if (!r) r = FmAddFlowRects(wp, page, 1);
  FmDestroyURects(wp, r, 0, r->numURects);
  r->x = r->y = 1000;
  r->width = kColumn;
  r->height = kPageHeight;
  r->start = start;
  int y = 0;
  WpLoc at = start;
  while (y < kPageHeight) {
    const bool row = WpClassOf(wp, at.bead) == ED_ROW_START;
    const int cells = row ? 3 : 1;
    int tallest = 0, status = FM_MORE;
    for (int c = 0; c < cells; ++c) {
      FmURect* u = FmInsertURects(wp, r, r->numURects, 1);
      u->flags = uint8_t((row ? FM_CELL_URECT : FM_PLAIN_URECT) | FM_URECT_DIRTY);
      u->x = r->x + c * (kColumn / cells);
      u->y = r->y + y;
      u->width = kColumn / cells;
      u->height = row ? kPageHeight : kPageHeight - y;
      status = FmFormatURect(wp, u);
      tallest = std::max(tallest, u->heightUsed);
      if (row) u->height = u->heightUsed;
      at = u->end;
    }
    y += tallest;
    if (status == FM_DOC_END || status == FM_MORE || !at.bead || tallest == 0) break;
  }
  r->end = at;
  return at;
}

}  // namespace

int main() {
  if (!BenchInitFonts("layout_bench")) return 1;
  const std::string text = generated(5000);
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
      const WpLoc next = layPage(wp, &page, at);
      ++n;
      if (next.bead == at.bead && next.offset == at.offset) break;
      at = next;
    }
    layoutBest = std::min(layoutBest, BenchSeconds(t0));
    pages = n;

    // One page again: its lines thrown away into the cache and taken back.
    layPage(wp, &page, middle);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) {
      FmActivateLineCache(wp);
      layPage(wp, &page, middle);
      FmDeactivateLineCache(wp);
    }
    cachedBest = std::min(cachedBest, BenchSeconds(t0) / 20);
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) layPage(wp, &page, middle);
    uncachedBest = std::min(uncachedBest, BenchSeconds(t0) / 20);
    FmCleanPage(wp, &page);
    WpCleanDocStruct(wp);
    TaskFree(0, wp);
  }
  std::printf("document: %.1f MB, %d pages of %d mils\n", double(text.size()) / 1e6, pages, kPageHeight);
  std::printf("read (wpDocReader): %.3f s   layout: %.3f s   layout/read: %.2f (target <= 2)\n", readBest, layoutBest,
              layoutBest / readBest);
  std::printf("one page again: cache on %.3f ms, off %.3f ms   on/off: %.2f (target <= 0.33)\n", cachedBest * 1e3,
              uncachedBest * 1e3, cachedBest / uncachedBest);
  return 0;
}
