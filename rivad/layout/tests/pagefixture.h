// Whole documents laid out by the driver, with the checks every page test makes:
// each page laid out again and checked, and the layout compared with a fresh one.
#pragma once

#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include "fmdump.h"
#include "fmmain.h"
#include "fmpage.h"
#include "fmutils.h"
#include "fmrefs.h"
#include "layoutfixture.h"
#include "wpapp.h"
#include "wpbead.h"
#include "wpinsert.h"

using Ranges = std::vector<std::tuple<int, int, int, int, int>>;

class PageTest : public LayoutTest {
protected:
  void format() {
    FmInit(wp);
    FmFormatDoc(wp);
  }
  // Every page laid out again (the formatter drops a page's contents when it is
  // not shown), each checked.
  void relay() {
    for (int p = 0; p < wp->numPages; ++p) ASSERT_EQ(FmFormatPageRects(wp, &wp->pages[p]), 1) << "page " << p;
    // A flow rect that takes nothing (a blank page's, a column after the end) is
    // the one thing the check reports: an empty range and no urects.
    int empty = 0;
    for (int p = 0; p < wp->numPages; ++p)
      for (int r = 0; r < wp->pages[p].numRects; ++r) {
        const FmRect& rect = wp->pages[p].rects[r];
        if (!rect.numURects && rect.start.bead == rect.end.bead && rect.start.offset == rect.end.offset) empty += 2;
      }
    int problems = -2;
    const std::string report = dumped(wp, [&] { problems = FmTestDoc(); });
    EXPECT_EQ(problems, empty) << report;
  }
  // Each flow rect's page, column and range.
  static Ranges rangesOf(const WPX* w) {
    Ranges out;
    for (int p = 0; p < w->numPages; ++p)
      for (int r = 0; r < w->pages[p].numRects; ++r) {
        const FmRect& rect = w->pages[p].rects[r];
        if (FmRectKindOf(&rect) == FM_FLOW_RECT)
          out.emplace_back(p, rect.start.bead, rect.start.offset, rect.end.bead, rect.end.offset);
      }
    return out;
  }
  Ranges ranges() const { return rangesOf(wp); }
  // The layout as it stands is the one laid out from scratch.
  void expectFreshLayout() {
    const Ranges incremental = ranges();
    relay();
    FmInit(wp);
    FmFormatDoc(wp);
    EXPECT_EQ(ranges(), incremental);
    relay();
  }
  int linesOnPage(int p) const {
    int n = 0;
    for (int r = 0; r < wp->pages[p].numRects; ++r)
      for (int u = 0; u < wp->pages[p].rects[r].numURects; ++u) n += wp->pages[p].rects[r].urects[u].numLines;
    return n;
  }
  // The body run on a fresh instance with the incremental switches off, then on.
  void withIncrementalSwitches(const std::function<void(bool)>& body) {
    for (bool incremental : {false, true}) {
      SCOPED_TRACE(incremental ? "incremental" : "plain");
      TearDown();
      SetUp();
      gIncrementalQuickBackgroundFormat = gIncrementalBackgroundFormat = incremental;
      body(incremental);
      gIncrementalQuickBackgroundFormat = gIncrementalBackgroundFormat = false;
    }
  }
  // The edits made in turn to the document read, laid out by the driver after each
  // from what the one before left, and to a twin read alike and laid out from
  // scratch before and after each: the same flow ranges every time. An edit finds
  // its place in the layout of the instance it is given.
  using Edit = std::pair<const char*, std::function<void(WPX*)>>;
  void expectEditsInTurnAsFresh(const std::function<void()>& read, const std::vector<Edit>& edits) {
    read();
    format();
    struct Twin {
      WPX* w = WpAllocGlobalStuct(0, 0);
      ~Twin() { WpFreeGlobalStruct(w); }
    } twin;
    std::swap(wp, twin.w);
    read();
    format();
    std::swap(wp, twin.w);
    for (const Edit& e : edits) {
      SCOPED_TRACE(e.first);
      e.second(wp);
      FmFormatDoc(wp);
      e.second(twin.w);
      FmInit(twin.w);
      FmFormatDoc(twin.w);
      ASSERT_EQ(rangesOf(wp), rangesOf(twin.w));
    }
    expectFreshLayout();
  }
  // The text typed three characters into the first text bead from the page's start.
  static void typeOnPage(WPX* w, int page, const char* text) {
    int bead = FmFirstFlowRect(w, &w->pages[page])->start.bead;
    while (bead < w->numBeads && WpClassOf(w, bead) != ED_TEXT) ++bead;
    w->selStart = w->selEnd = {bead, 3};
    WpInsertText(w, text);
  }
  // Text typed at the bead, the layout brought up to date in idle time or by the
  // driver, and compared with a fresh one.
  void typeAndCompare(int bead, const char* text, bool idle) {
    wp->selStart = wp->selEnd = {bead, 0};
    WpInsertText(wp, text);
    if (idle) {
      for (int i = 0; i < 10000 && wp->layoutChanged; ++i) FmDoBackGroundWork(wp);
    } else {
      FmFormatDoc(wp);
    }
    expectFreshLayout();
  }
};
