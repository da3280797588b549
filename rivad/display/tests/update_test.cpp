// The window after edits: every incremental path leaves exactly the picture that a
// full redraw of the same layout gives, and draws no more than the edit needs.
#include "dscoords.h"
#include "dsfit.h"
#include "dspages.h"
#include "dsregion.h"
#include "dsupdate.h"
#include "fmquick.h"
#include "fmutils.h"
#include "fmwork.h"
#include "screenfixture.h"
#include "wpbead.h"
#include "wpdelete.h"
#include "wpmarks.h"
#include "wptable.h"
#include "wptop.h"

#include <unistd.h>

#include <cstring>

namespace {

// Paragraphs of a few lines each, no two lines alike; the paragraph attributes
// given (an exact line height puts every line on a whole pixel).
std::string paragraphs(int n, const std::string& paraAttrs = "") {
  std::string flow;
  for (int i = 0; i < n; ++i) {
    std::string text = "Paragraph " + std::to_string(i);
    for (int w = 0; w < 24; ++w) text += " word" + std::to_string(i) + char('a' + w);
    flow += "<text \"" + text + ".\">\n<para \"Normal\" " + paraAttrs + ">\n";
  }
  return flow;
}
// Lines 240 mils high: 18 pixels at 100 %.
const char* const kExactLines = "lineSpacingMode2:5 lineSpacingCountHeight:240";

class UpdateTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    WpQuickFormatLocationHook = FmSetQuickFormatLocation;
    WpQuickFormatHook = FmQuickFormat;
  }
  void TearDown() override {
    WpQuickFormatLocationHook = nullptr;
    WpQuickFormatHook = nullptr;
    DsWatchAreas(false);
    ScreenTest::TearDown();
  }
  // What idle time does after an edit: the quick repair, then the formatter, and
  // the action list's dropping of the pages that the formatter freed.
  void idle() {
    for (int i = 0; i < 100 && FmQuickPending(wp); ++i) FmDoQuickBackGroundWork(wp);
    for (int i = 0; i < 10000 && wp->layoutChanged; ++i) FmDoBackGroundWork(wp);
    for (const WpActionItem& item : WpPendingActionItems(wp))
      if (item.kind == 8) DsFreePages(wp, wp->numPages);
    WpProcessAllActionItems(wp);
  }
  // Typing as the key handler does it: the line's place noted, the text inserted,
  // the line laid out again at once.
  void type(const char* text) {
    FmSetQuickFormatLocation(wp);
    WpInsertWTextAtCursor(wp, text, false, false);
    FmQuickFormat(wp, 0);
  }
  void cursorAt(int bead, int offset) { wp->selStart = wp->selEnd = {bead, offset}; }
  // The window as the updates left it equals a full redraw, and the pages it was
  // drawn from are the formatter's in pixels.
  void expectLikeAFullRedraw(const std::string& step) {
    const Picture now = grab();
    for (int p = 0; p < ds().dispPageCount; ++p) {
      const FmPage& cached = ds().dispPages[p];
      ASSERT_LT(cached.pageNum, wp->numPages) << step;
      FmPage fresh{};
      FmCopyPage(wp, &wp->pages[cached.pageNum], &fresh);
      DsConvertPageCoords(wp, &fresh);
      EXPECT_EQ(shape(fresh), shape(cached)) << step << ", page " << cached.pageNum;
      FmCleanPage(wp, &fresh);
    }
    const Picture full = redraw();
    ASSERT_EQ(now.rgb.size(), full.rgb.size()) << step;
    int differ = 0, fx = -1, fy = -1;
    for (int y = 0; y < now.height; ++y)
      for (int x = 0; x < now.width; ++x)
        if (!(now.at(x, y) == full.at(x, y)) && differ++ == 0) fx = x, fy = y;
    EXPECT_EQ(differ, 0) << step << ": first at " << fx << "," << fy;
    if (differ) {
      for (const Picture* p : {&now, &full}) {
        const std::string name = ::testing::TempDir() + "update_" + std::to_string(getpid()) + (p == &now ? "_now.ppm" : "_full.ppm");
        if (FILE* f = std::fopen(name.c_str(), "wb")) {
          std::fprintf(f, "P6 %d %d 255\n", p->width, p->height);
          std::fwrite(p->rgb.data(), 1, p->rgb.size(), f);
          std::fclose(f);
        }
      }
    }
  }
  // Every gob of a page: kind, box and text.
  static std::string shape(const FmPage& page) {
    std::string out;
    for (int r = 0; r < page.numRects; ++r)
      for (int u = 0; u < page.rects[r].numURects; ++u)
        for (int l = 0; l < page.rects[r].urects[u].numLines; ++l) {
          const FmLine& line = page.rects[r].urects[u].lines[l];
          for (int g = 0; g < line.numGobs; ++g) {
            const FmGob& gob = line.gobs[g];
            out += std::to_string(gob.kind) + " " + std::to_string(gob.x) + "," + std::to_string(gob.y) + " " +
                   std::to_string(gob.width) + "x" + std::to_string(gob.height) + " " + (gob.text ? gob.text : "") + "\n";
          }
        }
    return out;
  }
  int copies() const {
    int n = 0;
    for (const DsAreaCall& c : DsWatchedAreas()) n += c.copy;
    return n;
  }
};

TEST_F(UpdateTest, EachEditLeavesTheWindowAsAFullRedrawWould) {
  readFlow(paragraphs(14), "", kLetter);
  show();
  redraw();
  const int p3 = textBead("Paragraph 3"), p5 = textBead("Paragraph 5");
  ASSERT_TRUE(p3 && p5);

  cursorAt(p3, 14);
  type("typed ");
  idle();
  expectLikeAFullRedraw("typing mid-line");

  cursorAt(p3, 30);
  WpInsertParagraph(wp);
  idle();
  expectLikeAFullRedraw("Enter");

  cursorAt(textBead("Paragraph 5"), 0);
  WpEraseBackward(wp);
  idle();
  expectLikeAFullRedraw("Backspace joining two paragraphs");

  const int p7 = textBead("Paragraph 7");
  wp->selStart = {p7, 0};
  wp->selEnd = {textBead("Paragraph 8"), 0};
  WpDelete(wp);
  idle();
  expectLikeAFullRedraw("a paragraph deleted");

  const int p9 = textBead("Paragraph 9");
  WpMakeRow(wp, {{p9, 0}, {p9, 20}}, ' ', 6000);
  idle();
  expectLikeAFullRedraw("a table row made");
}

TEST_F(UpdateTest, ANewLineMovesWhatFollowsWithOneBlockCopy) {
  readFlow(paragraphs(10, kExactLines), "", kLetter);
  show();
  redraw();
  cursorAt(textBead("Paragraph 1"), 0);
  WpInsertParagraph(wp);
  DsWatchAreas(true);
  idle();
  // The lines below the new one go down together, by one line's height.
  ASSERT_EQ(copies(), 1);
  for (const DsAreaCall& c : DsWatchedAreas())
    if (c.copy) {
      EXPECT_EQ(c.to.y, c.from.y + 18);
      EXPECT_EQ(c.to.x, c.from.x);
      EXPECT_GT(c.from.height, 300) << "the rest of the page";
    }
  DsWatchAreas(false);
  expectLikeAFullRedraw("a paragraph inserted");
}

TEST_F(UpdateTest, TypingOneCharacterErasesOnlyFromIt) {
  readFlow(paragraphs(4), "", kLetter);
  show();
  redraw();
  const int bead = textBead("Paragraph 2");
  cursorAt(bead, 22);
  FmLine* line = DsLineInDocFromLocation(wp, {bead, 22}, false, nullptr);
  ASSERT_TRUE(line);
  FmGob* gob = nullptr;
  for (int g = 0; g < line->numGobs; ++g)
    if (line->gobs[g].start.bead == bead && line->gobs[g].start.offset <= 22 && 22 < line->gobs[g].end.offset)
      gob = &line->gobs[g];
  ASSERT_TRUE(gob && gob->text);
  int gx, gy;
  DsScreenPosOfGob(wp, gob, &gx, &gy);
  const int charX = gx + DsGobCharsWidth(wp, gob, 0, 22 - gob->start.offset);
  // Typing lays the line out again: the gob's record does not outlive it.
  const int gobHeight = gob->height;
  DsWatchAreas(true);
  type("w");
  ASSERT_FALSE(DsWatchedAreas().empty()) << "the line is drawn at once";
  EXPECT_EQ(copies(), 0);
  for (const DsAreaCall& c : DsWatchedAreas()) {
    EXPECT_GE(c.to.x, charX - 1) << "erased left of the typed character";
    EXPECT_LE(c.to.y, gy + gobHeight);
    EXPECT_GE(c.to.y + c.to.height, gy);
  }
  DsWatchAreas(false);
  expectLikeAFullRedraw("one character typed, before idle time");
  idle();
  expectLikeAFullRedraw("after idle time");
}

TEST_F(UpdateTest, BoundaryLinesFollowTheEditsAndStayWhenUnchanged) {
  readFlow(paragraphs(6), "", kLetter);
  show();
  ds().showAllBoundaries = true;
  const Picture before = redraw();
  // The page outline is black, the flow's grey, one pixel outside the flow.
  const FmPage& page = wp->pages[0];
  const int pageLeft = -ds().viewLeft, flowLeft = DsMilsToPixX(wp, page.leftMargin) - ds().viewLeft - 1;
  EXPECT_EQ(before.at(pageLeft, 400), kBlack);
  EXPECT_NE(before.at(flowLeft, 400), kWhite);
  cursorAt(textBead("Paragraph 1"), 5);
  WpInsertParagraph(wp);
  DsWatchAreas(true);
  idle();
  // Nothing erases the unchanged outlines.
  for (const DsAreaCall& c : DsWatchedAreas()) EXPECT_GT(c.to.x, pageLeft) << c.to.y;
  DsWatchAreas(false);
  expectLikeAFullRedraw("with boundary lines");
}

TEST_F(UpdateTest, ThePageGridEntersEveryGobAndGrowsForItsOverhang) {
  readFlow(paragraphs(3), "", kLetter);
  show();
  FmPage* page = DsPageFromFmPage(wp, &wp->pages[0]);
  ASSERT_TRUE(page);
  DsPageRegions g;
  DsCreateRegions(wp, page, &g);
  // A letter page at 100 %: 637 by 825 pixels.
  EXPECT_EQ(g.rows, (page->pageHeight + 14) / 15);
  EXPECT_EQ(g.columns, (page->pageWidth + 49) / 50);
  EachCachedGob(wp, [&](FmGob& gob) {
    const FmRectangle a = DsGobPageArea(wp, page, &gob);
    if (a.width < 1 || a.height < 1) return false;
    int row, col;
    DsRegionRowColFromPos(wp, a.x + a.width / 2, a.y + a.height / 2, &row, &col);
    const auto& cell = g.cells[size_t(row)][size_t(col)].gobs;
    EXPECT_NE(std::find(cell.begin(), cell.end(), &gob), cell.end());
    return false;
  });
  struct Case {
    int x, y, row, col;
  } cases[] = {{-5, -5, 0, 0}, {49, 14, 0, 0}, {50, 15, 1, 1}, {0, 2000, 133, 0}};
  for (const Case& c : cases) {
    int row, col;
    DsRegionRowColFromPos(wp, c.x, c.y, &row, &col);
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
    EXPECT_EQ(col, c.col) << c.x << "," << c.y;
  }
  DsCheckRegionListSize(wp, &g, g.rows + 3, 0);
  EXPECT_EQ(g.cells.size(), size_t(g.rows));
  // A moved boundary line leaves the cells of its old place.
  DsAddRectBordersToPage(wp, &g, 0, 0, 120, 100, DS_BOUNDARY_CELL);
  DsBoundary* top = g.borders[0].get();
  EXPECT_EQ(g.cells[0][1].borders.size(), 1u);
  const FmRectangle lower{0, 40, 120, 1};
  DsChangeBorder(wp, &g, top, &lower);
  EXPECT_EQ(g.cells[0][1].borders.size(), 0u);
  EXPECT_EQ(g.cells[2][1].borders.size(), 1u);
  // With every view option off a page has no boundary lines.
  DsCreateBorders(wp, &g);
  EXPECT_TRUE(g.borders.empty());
}

}  // namespace
