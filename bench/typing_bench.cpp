// Typing and undo on generated documents of about 50 and 500 pages, undo on: 1,000
// keystrokes typed in the middle of each, every one quick-formatted on the page on
// the screen, beside copying the document's text with memcpy; then 100 pages of
// the larger one deleted as one step and the deletion undone. Prints the times
// and their ratios (targets: the 500-page typing at most 1.5 times the 50-page
// typing; the undo at most twice the deletion).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "benchargs.h"
#include "dspages.h"
#include "fmmain.h"
#include "fmquick.h"
#include "fmutils.h"
#include "kvtaskmem.h"
#include "layoutbench.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpdelete.h"
#include "wphost.h"
#include "wpmarks.h"
#include "wpnav.h"
#include "wpnotice.h"
#include "wpput.h"
#include "wpread.h"
#include "wptop.h"
#include "wpundo.h"

namespace {

int firstTextOfPage(WPX* wp, int page) {
  int bead = FmFirstFlowRect(wp, &wp->pages[page])->start.bead;
  while (bead < wp->numBeads && WpClassOf(wp, bead) != ED_TEXT) ++bead;
  return bead;
}

struct Figures {
  int pages = 0;
  double typing = 1e30, memcpy = 1e30, deletion = 1e30, undo = 1e30;
};

Figures measure(const std::string& text, int pagesAbout, bool deleteHundred) {
  Figures f;
  std::vector<char> copy(text.size());
  for (int round = 0; round < 3; ++round) {
    double readTime = 1e30;
    WPX* wp = BenchReadTimed("typing_bench", text, &readTime);
    if (!wp) std::exit(1);
    // The page typed on is on the screen from the start, as in the task.
    const int middle = pagesAbout / 2;
    FmPageOnScreen(wp, middle, true);
    FmInit(wp);
    FmFormatDoc(wp);
    f.pages = wp->numPages;
    WpUndoActivate(wp, true);
    const int typedInto = firstTextOfPage(wp, middle);
    const int before = edBeadEnd(wp, typedInto);
    WpSetUnaryCursor(wp, typedInto, 3, false);
    auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 1000; ++k) {
      FmSetQuickFormatLocation(wp);
      WPInsertWCharAtCursor(wp, "abcdefghij"[k % 10], false);
      FmQuickFormat(wp, 0);
    }
    f.typing = std::min(f.typing, BenchSeconds(t0));
    if (edBeadEnd(wp, typedInto) != before + 1000 || DsRecordedRedraws().empty())
      std::printf("typing_bench: %d characters went in, %zu redraws\n", edBeadEnd(wp, typedInto) - before, DsRecordedRedraws().size());
    t0 = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), text.data(), text.size());
    f.memcpy = std::min(f.memcpy, BenchSeconds(t0));
    DsClearRecordedRedraws();
    FmPageOnScreen(wp, middle, false);
    if (deleteHundred && wp->numPages > 110) {
      edUndoEndTypingEdit(wp);
      const int from = firstTextOfPage(wp, 5), to = firstTextOfPage(wp, 105);
      wp->selStart = {from, 0};
      wp->selEnd = {to, 0};
      t0 = std::chrono::steady_clock::now();
      WpDelete(wp);
      f.deletion = std::min(f.deletion, BenchSeconds(t0));
      t0 = std::chrono::steady_clock::now();
      const int status = WpUndo(wp);
      f.undo = std::min(f.undo, BenchSeconds(t0));
      if (status != 0) std::printf("typing_bench: the undo failed with %d\n", status);
    }
    if (!WpUiNotesOf(wp).errorBoxes.empty())
      std::printf("typing_bench: %s\n", WpUiNotesOf(wp).errorBoxes.front().c_str());
    WpFreeGlobalStruct(wp);
  }
  return f;
}

}  // namespace

const char kUsage[] =
    "usage: typing_bench\n"
    "  Typing and undo on generated documents of about 50 and 500 pages, undo on: 1,000\n"
    "  keystrokes typed in the middle of each, every one quick-formatted on the page on\n"
    "  the screen, beside copying the document's text with memcpy; then 100 pages of\n"
    "  the larger one deleted as one step and the deletion undone.\n";

int main(int argc, char** argv) {
  BenchArguments(argc, argv, kUsage, 0);
  if (!BenchInitFonts("typing_bench")) return 1;
  KvServeHostTempFiles();
  const Figures small = measure(BenchDocument(BenchParagraphs(440)), 50, false);
  const Figures large = measure(BenchDocument(BenchParagraphs(4400)), 500, true);
  std::printf("typing_bench: 1000 keystrokes, undo on, quick format\n");
  std::printf("  %d pages %.4f s (memcpy of its text %.6f s), %d pages %.4f s (memcpy %.6f s): ratio %.2f "
              "(target at most 1.5)\n",
              small.pages, small.typing, small.memcpy, large.pages, large.typing, large.memcpy,
              large.typing / small.typing);
  std::printf("  100 pages deleted %.4f s, undone %.4f s: ratio %.2f (target at most 2)\n", large.deletion,
              large.undo, large.undo / large.deletion);
  return 0;
}
