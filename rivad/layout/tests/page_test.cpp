// Pages: the driver lays a document out page by page, with breaks, blank pages,
// columns, widow and orphan control, and re-lays only what edits touched.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "fmdump.h"
#include "fmlookup.h"
#include "fmrefs.h"
#include "fmmain.h"
#include "fmpage.h"
#include "fmpagenum.h"
#include "fmrect.h"
#include "fmutils.h"
#include "layoutfixture.h"
#include "pagefixture.h"
#include "wpassert.h"
#include "wpbead.h"
#include "wpinsert.h"
#include "wpdelete.h"
#include "wpput.h"

namespace {

std::string section(const std::string& items) {
  return "<section " + items +
         " pageWidth:12240 pageHeight:15840 leftMargin:1440 rightMargin:1440 topMargin:1440 bottomMargin:1440>\n";
}

std::string lines(int n, const std::string& attrs = "") {
  std::string s;
  for (int i = 0; i < n; ++i) s += para("line " + std::to_string(i), attrs);
  return s;
}

// A paragraph of n words that wrap.
std::string words(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "word" + std::to_string(i) + " ";
  return para(t);
}

// A change of beads first..last and whether it touches a record spanning start..end.
struct TouchCase {
  const char* name;
  int first, last;
  WpLoc start, end;
  int touched;
};

}  // namespace


TEST_F(PageTest, BreaksSectionsAndBlankPages) {
  struct Case {
    const char* name;
    std::string flow;
    int pages;
    std::vector<int> blank;  // pages whose flow takes nothing
    std::string last = "";   // the section closing the flow, when not the default
  };
  const std::vector<Case> cases = {
      {"three page breaks", para("a") + "<page_break>\n" + para("b") + "<page_break>\n" + para("c") + "<page_break>\n" + para("d"), 4, {}},
      {"no break", para("a"), 1, {}},
      {"odd-page section after page 3", para("a") + "<page_break>\n" + para("b") + "<page_break>\n" + para("c") +
                                             section("next_page") + para("d"), 5, {3}, section("odd_page")},
      {"even-page break after page 1", para("a") + "<page_break even_page>\n" + para("b"), 2, {}},
      {"odd-page break after page 1", para("a") + "<page_break odd_page>\n" + para("b"), 3, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(c.flow, "", c.last);
    format();
    ASSERT_EQ(wp->numPages, c.pages);
    relay();
    for (int p = 0; p < wp->numPages; ++p) {
      const bool blank = std::find(c.blank.begin(), c.blank.end(), p) != c.blank.end();
      EXPECT_EQ(linesOnPage(p) == 0, blank) << "page " << p;
      EXPECT_EQ(wp->pages[p].y, p * 15840) << "page " << p;
    }
  }
}

TEST_F(PageTest, LinesFillPagesAndTheLastPageEndsTheDocument) {
  readFlow(lines(200));
  format();
  relay();
  const int perPage = linesOnPage(0);
  ASSERT_GT(perPage, 20);
  EXPECT_EQ(wp->numPages, (200 + perPage - 1) / perPage);
  int total = 0;
  for (int p = 0; p < wp->numPages; ++p) {
    if (p + 1 < wp->numPages) {
      EXPECT_EQ(linesOnPage(p), perPage) << p;
    }
    total += linesOnPage(p);
    const FmRect* r = FmFirstFlowRect(wp, &wp->pages[p]);
    EXPECT_EQ(r->y, wp->pages[p].y + 1440);
    EXPECT_LE(r->urects[r->numURects - 1].y + r->urects[r->numURects - 1].heightUsed, r->y + r->height);
  }
  EXPECT_EQ(total, 200);
  EXPECT_EQ(wp->docHeight, wp->numPages * 15840);
  EXPECT_EQ(WpClassOf(wp, FmLastFlowRect(wp, &wp->pages[wp->numPages - 1])->end.bead), ED_FLOW_END);
}

TEST_F(PageTest, FormatToPageNAndInit) {
  readFlow(para("a") + "<page_break>\n" + para("b") + "<page_break>\n" + para("c"));
  FmInit(wp);
  EXPECT_EQ(wp->docHeight, 15840);
  EXPECT_EQ(FmFormatToPageN(wp, -1), 1);
  EXPECT_EQ(wp->numPages, 1);
  EXPECT_EQ(FmFormatToPageN(wp, 1), 1);
  EXPECT_EQ(FmFormatToPageN(wp, 2), 0);
  EXPECT_EQ(wp->numPages, 3);
  EXPECT_EQ(FmFormatToPageN(wp, 7), 0);
  // Background work finds nothing left and goes idle.
  wp->layoutChanged = true;
  FmDoBackGroundWork(wp);
  EXPECT_FALSE(wp->layoutChanged);
}

TEST_F(PageTest, TwoColumnsOfASection) {
  readFlow(lines(120), "",
           "<section next_page columns:2 gutterWidth:500 pageWidth:12240 pageHeight:15840 leftMargin:3120 "
           "rightMargin:3120 topMargin:1440 bottomMargin:1440>\n");
  format();
  relay();
  const FmPage& p = wp->pages[0];
  ASSERT_EQ(p.numRects, 2);
  EXPECT_EQ(p.rects[0].width, 2750);
  EXPECT_EQ(p.rects[1].width, 2750);
  EXPECT_EQ(p.rects[0].x, 3120);
  EXPECT_EQ(p.rects[1].x, 3120 + 3250);
  // The second column goes on where the first stopped.
  EXPECT_EQ(p.rects[1].start.bead, p.rects[0].end.bead);
  EXPECT_GT(p.rects[1].urects[0].numLines, 10);
}

TEST_F(PageTest, WidowAndOrphanControl) {
  // Single lines fill the page but for the paragraph's place.
  readFlow(words(70) + lines(1));
  format();
  relay();
  const int lineHeight = wp->pages[0].rects[0].urects[0].lines[0].height;
  const int perPage = 12960 / lineHeight;
  const int paraLines = linesOnPage(0) - 1;
  ASSERT_GE(paraLines, 4);
  struct Case {
    const char* name;
    int before;       // single lines before the paragraph
    bool allow;       // widows and orphans allowed
    int paraLinesOn1; // lines of the paragraph on page 1
  };
  const std::vector<Case> cases = {
      {"orphan moves whole", perPage - 1, false, 0},
      {"orphan allowed", perPage - 1, true, 1},
      {"widow takes one more", perPage - (paraLines - 1), false, paraLines - 2},
      {"widow allowed", perPage - (paraLines - 1), true, paraLines - 1},
      {"no widow", perPage - (paraLines - 2), false, paraLines - 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(lines(c.before) + words(70) + lines(3));
    FmDocStartBead(wp)->allowWidowOrphan = c.allow;
    format();
    relay();
    ASSERT_GE(wp->numPages, 2);
    EXPECT_EQ(linesOnPage(0) - c.before, c.paraLinesOn1);
  }
}

TEST_F(PageTest, KeepWithNextChains) {
  readFlow(lines(1));
  format();
  relay();
  const int perPage = 12960 / wp->pages[0].rects[0].urects[0].lines[0].height;
  struct Case {
    const char* name;
    int before;  // plain lines before the chain
    int chain;   // lines kept with the next, then one plain line
    int onPage1;
  };
  const std::vector<Case> cases = {
      {"chain moves whole", perPage - 3, 5, perPage - 3},
      {"chain ends on the page", perPage - 8, 5, perPage},
      // Taking the chain away would leave the page empty: it stays as it was.
      {"chain longer than the page", 0, perPage + 5, perPage},
      {"chain longer than the page after lines", 2, perPage + 5, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::string chain;
    for (int i = 0; i < c.chain; ++i) chain += "<text \"kept " + std::to_string(i) + "\">\n<para \"Normal\" keepWith>\n";
    readFlow(lines(c.before) + chain + lines(perPage));
    format();
    relay();
    ASSERT_GE(wp->numPages, 2);
    EXPECT_EQ(linesOnPage(0), c.onPage1);
    EXPECT_EQ(wp->pages[1].rects[0].start.bead, wp->pages[0].rects[0].end.bead);
  }
}

TEST_F(PageTest, EditsGiveTheLayoutOfAFreshStart) {
  // Typing with the incremental switches off and on (edits then report what they
  // change as they make it), laid out on demand or in idle time.
  withIncrementalSwitches([&](bool incremental) {
    readFlow(lines(60) + words(200) + lines(60) + "<page_break>\n" + lines(30));
    format();
    for (int step = 0; step < 3; ++step) {
      SCOPED_TRACE(step);
      const int bead = FmFirstFlowRect(wp, &wp->pages[step])->start.bead + 3;
      typeAndCompare(bead, step == 1 ? "a much longer insertion that wraps onto another line of the page and more" : "xy",
                     incremental);
    }
  });
}

// Deletes and breaks taken out, laid out again by the driver or in idle time, give
// what a fresh layout gives.
TEST_F(PageTest, DeletesGiveTheLayoutOfAFreshStart) {
  readFlow(lines(60) + words(200) + "<page_break>\n" + lines(80) + section("next_page") + lines(70));
  format();
  struct Step {
    const char* name;
    std::function<void()> edit;
    bool idle;
  };
  auto first = [&](int cls) {
    for (int b = wp->flowStart; b < wp->flowEnd; ++b)
      if (WpClassOf(wp, b) == cls) return b;
    return 0;
  };
  const std::vector<Step> steps = {
      {"a paragraph on page 1", [&] { edDeleteSomeBeads(wp, FmFirstFlowRect(wp, &wp->pages[0])->start.bead + 4, 2); }, false},
      {"the page break", [&] { edDeleteSomeBeads(wp, first(ED_PAGE_BREAK), 1); }, true},
      {"ten paragraphs at once", [&] { edDeleteSomeBeads(wp, first(ED_TEXT) + 20, 20); }, false},
      {"the first section", [&] { edDeleteSomeBeads(wp, first(ED_SECTION), 1); }, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.edit();
    if (step.idle) {
      for (int i = 0; i < 10000 && wp->layoutChanged; ++i) FmDoBackGroundWork(wp);
      EXPECT_FALSE(wp->layoutChanged);
    } else {
      FmFormatDoc(wp);
    }
    expectFreshLayout();
  }
}

// The idle pass goes on after the pages it found needing nothing: a page an edit
// changes before them is the next it lays out, a page marked for laying out again
// behind it is found by the pass from the first page that ends the work, and the
// layout is then what a fresh one gives.
TEST_F(PageTest, TheIdlePassLaysOutPagesBehindItBeforeItGoesIdle) {
  readFlow(lines(1000));
  FmInit(wp);
  wp->layoutChanged = true;
  for (int i = 0; i < 8; ++i) FmDoBackGroundWork(wp);
  ASSERT_EQ(wp->numPages, 9);
  // The text flows back to the page before too: both are laid out in the next steps.
  typeOnPage(wp, 1, "a much longer insertion that wraps onto another line of the page and more");
  auto behind = [&] { return FmPageNeedsReformat(wp, &wp->pages[0], 1) || FmPageNeedsReformat(wp, &wp->pages[1], 1); };
  int steps = 0;
  for (; steps < 5 && behind(); ++steps) FmDoBackGroundWork(wp);
  EXPECT_LE(steps, 2);
  for (int i = 0; i < 4; ++i) FmDoBackGroundWork(wp);
  ASSERT_TRUE(wp->layoutChanged);
  wp->pages[0].status |= FM_PAGE_NEEDSFORMAT;
  for (int i = 0; i < 10000 && wp->layoutChanged; ++i) FmDoBackGroundWork(wp);
  EXPECT_FALSE(wp->layoutChanged);
  EXPECT_FALSE(wp->pages[0].status & FM_PAGE_NEEDSFORMAT);
  expectFreshLayout();
}

// Edits that move text across pages, one after another with only the driver
// between them: the pages it found needing nothing, which it passes by, are laid
// out again once an edit moves them.
TEST_F(PageTest, EditsInTurnGiveTheLayoutOfAFreshStart) {
  std::string many;
  for (int i = 0; i < 12; ++i) many += "a much longer insertion that wraps onto another line of the page and more ";
  auto firstOf = [](WPX* w, int cls) {
    for (int b = w->flowStart; b < w->flowEnd; ++b)
      if (WpClassOf(w, b) == cls) return b;
    return 0;
  };
  expectEditsInTurnAsFresh([&] { readFlow(lines(60) + words(200) + lines(60) + "<page_break>\n" + lines(90)); },
                           {
                               {"many lines typed on page 2", [&](WPX* w) { typeOnPage(w, 1, many.c_str()); }},
                               {"a character typed on page 2", [](WPX* w) { typeOnPage(w, 1, "x"); }},
                               {"many paragraphs deleted on page 1",
                                [](WPX* w) { edDeleteSomeBeads(w, FmFirstFlowRect(w, &w->pages[0])->start.bead + 4, 40); }},
                               {"the page break", [&](WPX* w) { edDeleteSomeBeads(w, firstOf(w, ED_PAGE_BREAK), 1); }},
                               {"a character typed on the last page", [](WPX* w) { typeOnPage(w, w->numPages - 1, "x"); }},
                               {"many lines typed on page 1", [&](WPX* w) { typeOnPage(w, 0, many.c_str()); }},
                           });
}

TEST_F(PageTest, AFormattingErrorEndsTheOperationWithItsMessage) {
  readFlow(para("a"));
  FmInit(wp);
  FmRect* r = FmAddFrameRect(wp, &wp->pages[0], 0);
  try {
    FmFormatRect(wp, r);
    FAIL() << "no abort";
  } catch (const WpAssertion& e) {
    EXPECT_STREQ(e.what(), "FmFormatRect: could not verify rect start");
  }
}

TEST_F(PageTest, LocationLookups) {
  readFlow(lines(3) + "<page_break>\n" + lines(3));
  FmInit(wp);
  const int second = wp->flowEnd - 3;  // a bead of the second page's text
  ASSERT_EQ(WpClassOf(wp, second), ED_TEXT);
  // The quick lookups pass over pages that need formatting.
  EXPECT_EQ(FmQuickPageFromLocation(wp, {wp->flowStart + 1, 0}), -1);
  EXPECT_EQ(FmPageFromLocation(wp, {0, 0}), -1);
  EXPECT_EQ(FmPageFromLocation(wp, {second, 0}), 1);
  EXPECT_EQ(FmQuickPageFromLocation(wp, {second, 0}), 1);
  wp->pages[1].status |= FM_PAGE_NEEDSFORMAT;
  EXPECT_EQ(FmQuickPageFromLocation(wp, {second, 0}), -1);
  EXPECT_EQ(FmPageFromLocation(wp, {second, 0}), 1);
  // A line's end belongs to it only when asked for.
  FmLine* first = FmLineFromLocation(wp, 0, {wp->flowStart + 1, 0});
  ASSERT_NE(first, nullptr);
  const WpLoc end = first->end;
  FmLine* atEnd = FmLineFromLocation(wp, 1, end);
  FmLine* next = FmLineFromLocation(wp, 0, end);
  ASSERT_NE(atEnd, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(atEnd->start.bead, first->start.bead);
  EXPECT_EQ(next->start.bead, end.bead);
  WpRange range{};
  EXPECT_EQ(FmRangeOfLine(wp, first, &range), 1);
  EXPECT_EQ(range.start.bead, first->start.bead);
  EXPECT_EQ(FmCountLinesInRange(wp, {wp->flowStart + 1, 0}, end), 1);
  // Walks in document order.
  FmRect* r1 = FmFirstFlowRect(wp, &wp->pages[1]);
  EXPECT_EQ(FmFindPrecedingRectInDoc(wp, r1, FM_FLOW_RECT), FmFirstFlowRect(wp, &wp->pages[0]));
  EXPECT_EQ(FmFindNextRectInDoc(wp, FmFirstFlowRect(wp, &wp->pages[0]), FM_FLOW_RECT), r1);
  EXPECT_EQ(FmFindNextRectInDoc(wp, r1, FM_FLOW_RECT), nullptr);
  // The page's contents were dropped; the lookup lays its rect out again.
  ASSERT_NE(FmURectFromLocation(wp, {second, 0}), nullptr);
  ASSERT_EQ(r1->numURects, 1);
  FmInsertURects(wp, r1, 1, 1);
  EXPECT_EQ(FmFindPrecedingUrect(wp, &r1->urects[1], FM_PLAIN_URECT), nullptr);
  FmDestroyURects(wp, r1, 1, 1);
}

TEST_F(PageTest, ReferencesFollowInsertsAndDeletes) {
  readFlow(lines(12));
  int status = 0;
  FmURect* u = layOut(6000, 100000000, &status);
  ASSERT_GE(u->numLines, 4);
  // Lines made to stand at known beads: 7, 9 and one ending at (5, 0) or (5, 2).
  struct Case {
    const char* name;
    int n, index;
    bool marker;
    WpLoc start, end;
    WpLoc wantStart, wantEnd;
    bool dirty;
  };
  const std::vector<Case> cases = {
      {"delete 7: after it", -1, 8, false, {9, 0}, {10, 0}, {8, 0}, {9, 0}, false},
      {"delete 7: in it", -1, 8, false, {7, 0}, {8, 0}, {0, 0}, {8, 0}, true},
      {"insert 2 at 5 with a marker first: end at offset 0", 2, 5, true, {4, 0}, {5, 0}, {4, 0}, {6, 0}, false},
      {"insert 2 at 5: end inside the bead", 2, 5, true, {4, 0}, {5, 2}, {4, 0}, {7, 2}, false},
      {"insert 2 at 5 without markers", 2, 5, false, {4, 0}, {5, 0}, {4, 0}, {5, 0}, false},
  };
  EdBead marker{0, ED_MARKER, 0}, text{0, ED_TEXT, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FmLine& l = u->lines[1];
    l.start = c.start;
    l.end = c.end;
    l.flags &= uint8_t(~FM_LINE_DIRTY);
    EdBead* inserted[2] = {c.marker ? &marker : &text, &text};
    wp->selStart = wp->selEnd = {7, 3};
    FmShiftBeadRefs(wp, c.n > 0 ? inserted : nullptr, c.n, c.index);
    EXPECT_EQ(l.start.bead, c.wantStart.bead);
    EXPECT_EQ(l.end.bead, c.wantEnd.bead);
    EXPECT_EQ(l.end.offset, c.wantEnd.offset);
    EXPECT_EQ(bool(l.flags & FM_LINE_DIRTY), c.dirty);
    if (c.n < 0) {
      EXPECT_EQ(wp->selStart.bead, 7);
      EXPECT_EQ(wp->selStart.offset, 0);
    }
  }
}

TEST_F(PageTest, HeadersAndFootersTakeTheirPlaceOnEveryPage) {
  readFlow(lines(150), "",
           "<section next_page pageWidth:8500 pageHeight:11000 leftMargin:1000 rightMargin:1000 topMargin:1000 "
           "bottomMargin:1000 oddHeader:Normal \"_KV_HF_H\" oddFooter:Normal \"_KV_HF_F\">\n",
           "<start_hdrftr \"_KV_HF_H\">\n<text \"the head\">\n<para \"Normal\">\n<text \"second\">\n<para \"Normal\">\n<end_hdrftr>\n"
           "<start_hdrftr \"_KV_HF_F\">\n<text \"the foot\">\n<para \"Normal\">\n<end_hdrftr>\n");
  FmDocStartBead(wp)->headerMargin = 500;
  FmDocStartBead(wp)->footerMargin = 400;
  format();
  relay();
  ASSERT_GE(wp->numPages, 3);
  for (int p = 0; p < wp->numPages; ++p) {
    SCOPED_TRACE(p);
    FmPage* page = &wp->pages[p];
    FmRect* h = FmHeaderRect(wp, page);
    FmRect* f = FmFooterRect(wp, page);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(h->numURects, 1);
    // Up to 4900 mils before formatting, then two lines high.
    const int lineHeight = h->urects[0].lines[0].height;
    EXPECT_EQ(h->urects[0].numLines, 2);
    EXPECT_EQ(h->y, page->y + 500);
    EXPECT_EQ(h->height, 2 * lineHeight);
    EXPECT_EQ(f->y + f->height, page->y + 11000 - 400);
    FmRect* flow = FmFirstFlowRect(wp, page);
    EXPECT_EQ(flow->y, page->y + std::max(1000, 500 + 2 * lineHeight));
    EXPECT_LE(flow->y + flow->height, f->y);
  }
}

namespace {

// Each case's answer from the test of a change against a record.
template <size_t N>
void expectTouchedIn(WPX* wp, const TouchCase (&cases)[N]) {
  for (const TouchCase& c : cases) EXPECT_EQ(FmTestAndDirty(wp, c.first, c.last, c.start, c.end), c.touched) << c.name;
}

}  // namespace

TEST_F(PageTest, ChangedRangesAndTheRecordsTheyTouch) {
  readFlow(para("a") + "<page_break>\n" + para("b") + para("c"));
  int pageBreak = 0, text = 0;
  for (int b = wp->flowStart; b < wp->flowEnd; ++b) {
    if (WpClassOf(wp, b) == ED_PAGE_BREAK) pageBreak = b;
    if (!text && WpClassOf(wp, b) == ED_TEXT) text = b;
  }
  ASSERT_TRUE(pageBreak && text);
  const TouchCase cases[] = {
      {"ends where a page break changes", pageBreak, pageBreak, {text, 0}, {pageBreak, 0}, 1},
      {"ends where a text bead changes", text, text, {1, 0}, {text, 0}, 0},
      {"ends inside the changed bead", text, text, {1, 0}, {text, 1}, 1},
      {"wholly before", text + 1, text + 2, {1, 0}, {text, 3}, 0},
      {"wholly after", 1, text - 1, {text, 0}, {text + 1, 0}, 0},
  };
  expectTouchedIn(wp, cases);
  wp->dirtyFirst = wp->dirtyLast = 0;
  FmBeadsChanged(wp, 5, 9);
  FmBeadsChanged(wp, 2, 4);
  EXPECT_EQ(wp->dirtyFirst, 2);
  EXPECT_EQ(wp->dirtyLast, 9);
  // The pending range dirties the page that holds it; the page before only when
  // the change begins in the page's first paragraph (its text may flow back).
  for (int para = 0; para < 2; ++para) {
    SCOPED_TRACE(para);
    FmInit(wp);
    FmFormatDoc(wp);
    ASSERT_EQ(wp->numPages, 2);
    const int changed = FmFirstFlowRect(wp, &wp->pages[1])->start.bead + 2 * para;
    ASSERT_EQ(WpClassOf(wp, changed), ED_TEXT);
    FmBeadsChanged(wp, changed, changed);
    EXPECT_EQ(FmPageNeedsReformat(wp, &wp->pages[1], 0), 1);
    EXPECT_EQ(FmPageNeedsReformat(wp, &wp->pages[0], 0), para == 0 ? 1 : 0);
  }
}

// A line that wrapped inside a word running on from its last text into the changed
// text bead is touched: the change may let the word fit on it.
TEST_F(PageTest, ALineEndingInAWordThatRunsIntoTheChangedBead) {
  readFlow("<text \"one two tw\">\n<text \"o\">\n<text \"three four\">\n<para \"Normal\">\n");
  int text = 0;
  for (int b = wp->flowStart; b < wp->flowEnd && !text; ++b)
    if (WpClassOf(wp, b) == ED_TEXT) text = b;
  ASSERT_TRUE(text && WpClassOf(wp, text + 2) == ED_TEXT && WpClassOf(wp, text + 3) == ED_PARAGRAPH);
  const TouchCase cases[] = {
      {"inside the word", text + 2, text + 2, {text, 0}, {text, 8}, 1},
      {"at the end of the text before", text + 1, text + 1, {text, 0}, {text, 10}, 1},
      {"the word ending before the changed bead", text + 2, text + 2, {text, 0}, {text, 4}, 0},
      {"the changed bead no text", text + 3, text + 3, {text, 0}, {text + 2, 6}, 0},
  };
  expectTouchedIn(wp, cases);
}

// A frame's line runs on over a page break: what ends after the break is touched by
// a change of the text after it, which the line may take; a flow's line ends there.
TEST_F(PageTest, ALineEndingAfterAPageBreakInAFrame) {
  readFlow("<text \"framed\">\n<page_break>\n<text \"on\">\n<para \"Normal\" xpos:0 ypos:0 width:2000>\n"
           "<text \"flow\">\n<page_break>\n<text \"on\">\n<para \"Normal\">\n");
  std::vector<int> breaks;
  for (int b = wp->flowStart; b < wp->flowEnd; ++b)
    if (WpClassOf(wp, b) == ED_PAGE_BREAK) breaks.push_back(b);
  ASSERT_EQ(breaks.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    const int after = breaks[i] + 1;
    ASSERT_EQ(WpClassOf(wp, after), ED_TEXT);
    EXPECT_EQ(FmTestAndDirty(wp, after, after, {breaks[i] - 1, 0}, {after, 0}), i == 0) << i;
    // Ending before the break, inside the word the break runs on from.
    EXPECT_EQ(FmTestAndDirty(wp, after, after, {breaks[i] - 1, 0}, {breaks[i] - 1, 1}), i == 0) << i;
  }
}

// A page's flow rect keeps that its start bead is in no table row while it starts
// there: the bead it keeps follows inserts and deletes, and a change of the bead
// itself lets go of it.
TEST_F(PageTest, TheStartBeadKnownOutsideTablesFollowsItsBead) {
  readFlow(para("a") + "<page_break>\n" + para("b") + para("c"));
  format();
  ASSERT_EQ(wp->numPages, 2);
  FmRect* r = FmFirstFlowRect(wp, &wp->pages[1]);
  const int start = r->start.bead;
  EXPECT_EQ(r->plainStartBead, start);
  FmShiftPageRefs(wp, wp->pages, wp->numPages, 2, 1, 0);
  EXPECT_EQ(r->start.bead, start + 2);
  EXPECT_EQ(r->plainStartBead, start + 2);
  FmShiftPageRefs(wp, wp->pages, wp->numPages, -2, 3, 0);
  EXPECT_EQ(r->plainStartBead, start);
  // A change on the page before leaves it; one of the bead itself does not. (One
  // that reaches the break before the bead reaches the bead too: what stood before
  // the break in the bead's paragraph may be gone.)
  FmBeadsChanged(wp, 1, start - 2);
  FmInvalidateRectsBasedOnDirty(wp);
  EXPECT_EQ(r->plainStartBead, start);
  FmBeadsChanged(wp, start, start);
  FmInvalidateRectsBasedOnDirty(wp);
  EXPECT_EQ(r->plainStartBead, 0);
  FmFormatDoc(wp);
  EXPECT_EQ(FmFirstFlowRect(wp, &wp->pages[1])->plainStartBead, start);
  expectFreshLayout();
}

// Edits that move the section a page was looked up from: the section found last
// follows the beads, so a fresh layout finds the page's section again.
TEST_F(PageTest, EditsBeforeTheSectionGiveTheLayoutOfAFreshStart) {
  struct Case {
    const char* name;
    std::function<void(int)> edit;  // given the first text bead
  };
  const Case cases[] = {
      {"text cut out of the middle of a bead", [&](int a) { EdDelete(wp, {{a, 6}, {a, 40}}); }},
      {"a whole paragraph deleted", [&](int a) { edDeleteSomeBeads(wp, a, 2); }},
      {"a bead split in two", [&](int a) {
         WpLoc at{a, 10};
         edSplitBead(wp, &at);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    readFlow(para("a long paragraph of text, long enough that the deletion takes out a good part of it") +
             para("after"));
    format();
    int a = wp->flowStart + 1;
    ASSERT_EQ(WpClassOf(wp, a), ED_TEXT);
    c.edit(a);
    format();
    expectFreshLayout();
  }
}

TEST_F(PageTest, PagesStandOneBelowTheOtherWithTheGapBetween) {
  readFlow(lines(60) + section("next_page landscape") + lines(40) + section("next_page") + lines(60));
  const auto expectPlaces = [&](int gap, const char* when) {
    SCOPED_TRACE(when);
    int y = 0, widest = 0;
    for (int p = 0; p < wp->numPages; ++p) {
      if (p) y += gap;
      EXPECT_EQ(wp->pages[p].y, y) << "page " << p;
      EXPECT_EQ(FmFirstFlowRect(wp, &wp->pages[p])->y, y + 1440) << "page " << p;
      y += wp->pages[p].pageHeight;
      widest = std::max(widest, wp->pages[p].pageWidth);
    }
    EXPECT_EQ(wp->docHeight, y);
    EXPECT_EQ(wp->docWidth, widest);
  };
  format();
  ASSERT_GE(wp->numPages, 5);
  ASSERT_TRUE(std::any_of(wp->pages, wp->pages + wp->numPages, [](const FmPage& p) { return p.pageHeight == 12240; }));
  expectPlaces(0, "laid out without a gap");
  // A gap set after the pages were placed moves every page once one is placed again.
  wp->pageGap = 160;
  FmSetPageAttributes(wp, &wp->pages[wp->numPages - 1]);
  expectPlaces(160, "the last page placed again with a gap");
  wp->pageGap = 0;
  FmSetPageAttributes(wp, &wp->pages[2]);
  expectPlaces(0, "a middle page placed again without it");
  wp->pageGap = 240;
  format();
  expectPlaces(240, "laid out with a gap");
  relay();
}

TEST_F(PageTest, LayingOutAPageTakesTheMovedMarkOffEveryPage) {
  readFlow(lines(200));
  format();
  ASSERT_GE(wp->numPages, 4);
  // A gap set after the pages were placed moves the pages from the one placed again.
  wp->pageGap = 160;
  FmSetPageAttributes(wp, &wp->pages[2]);
  ASSERT_TRUE(wp->pages[wp->numPages - 1].flags & FM_PAGE_MOVED);
  FmCleanAndFormatPage(wp, &wp->pages[0]);
  for (int p = 0; p < wp->numPages; ++p) EXPECT_FALSE(wp->pages[p].flags & FM_PAGE_MOVED) << "page " << p;
}

// Paragraphs of newline-separated lines, each line exactly 200 mils, ten to a page:
// the driver's pages hold the lines widow and orphan control leaves them, laying a
// page out again gives the same page, and every line is on one page.
TEST_F(PageTest, ExactLinesPagesAndThePagesLaidOutAgain) {
  struct Case {
    const char* name;
    std::vector<int> paras;    // lines of each paragraph
    std::vector<int> perPage;  // lines on each page
  };
  const std::vector<Case> cases = {
      // The second paragraph's first line would be an orphan, the last one's last
      // line a widow.
      {"orphan, then widow", {9, 2, 4, 5}, {9, 9, 2}},
      // Taking the widow's line away leaves the first line alone at the foot.
      {"orphan after the widow's move", {8, 3, 4}, {8, 7}},
      {"no widow, no orphan", {5, 5, 3}, {10, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::string flow;
    int total = 0;
    for (size_t p = 0; p < c.paras.size(); ++p) {
      std::string text;
      for (int l = 0; l < c.paras[p]; ++l) text += (l ? "\\n" : "") + std::string(1, char('a' + p)) + std::to_string(l);
      flow += "<text \"" + text + "\">\n<para \"Normal\" lineSpacingMode2:5 lineSpacingCountHeight:200>\n";
      total += c.paras[p];
    }
    readFlow(flow, "",
             "<section next_page pageWidth:12240 pageHeight:4880 leftMargin:1440 rightMargin:1440 topMargin:1440 "
             "bottomMargin:1440>\n");
    format();
    const Ranges full = ranges();
    relay();
    EXPECT_EQ(ranges(), full);
    std::vector<int> perPage;
    WpLoc at{wp->flowStart + 1, 0};
    for (int p = 0; p < wp->numPages; ++p) {
      perPage.push_back(linesOnPage(p));
      const FmRect* r = FmFirstFlowRect(wp, &wp->pages[p]);
      for (int u = 0; u < r->numURects; ++u)
        for (int l = 0; l < r->urects[u].numLines; ++l) {
          const FmLine& line = r->urects[u].lines[l];
          EXPECT_EQ(line.height, 200);
          EXPECT_EQ(line.y, wp->pages[p].y + 1440 + 200 * l);
          // Each line goes on where the one before ended.
          EXPECT_EQ(line.start.bead, at.bead) << "page " << p << " line " << l;
          EXPECT_EQ(line.start.offset, at.offset) << "page " << p << " line " << l;
          at = line.end;
        }
    }
    EXPECT_EQ(perPage, c.perPage);
    EXPECT_EQ(WpClassOf(wp, at.bead), ED_FLOW_END);
  }
}
