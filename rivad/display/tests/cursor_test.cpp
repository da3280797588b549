// The cursor, the selection and hit testing on the screen, read back as pixels.
#include "dscoords.h"
#include "dscursor.h"
#include "dsfit.h"
#include "dshit.h"
#include "dsselect.h"
#include "kvselection.h"
#include "wpclip.h"
#include "wpcopy.h"
#include "screenfixture.h"
#include "wpaction.h"
#include "ofruntime.h"
#include "wpapp.h"
#include "wpbead.h"

#include <cstring>

namespace {

// Tests set the selection fields straight in the instance, paint through the cursor calls, and
// compare pictures grabbed before and after. The two helpers below turn "what changed" and "where
// should it be" into pixel numbers, so no stored reference image is needed.
class CursorTest : public ScreenTest {
 protected:
  // This runs after each test, also after one that a failed ASSERT ended early, so the colour the
  // profile test puts in entry 7404 is not left for the next test.
  void TearDown() override {
    UPSetByCode(7404, nullptr);
    ScreenTest::TearDown();
  }
  // Only the two fields change here. Nothing reaches the screen until DsDrawCursor is called, and
  // selColumns and eolRequest keep their values, so tests that need them set them separately.
  void select(WpLoc a, WpLoc b) {
    wp->selStart = a;
    wp->selEnd = b;
  }
  // Pixels that differ between two pictures, and their bounding box.
  static int differences(const Picture& a, const Picture& b, FmRectangle* box = nullptr) {
    // The minimum starts far above and the maximum at -1, so the first differing pixel sets all
    // four bounds. The loops take their limits from picture a, so b must be at least as large.
    int n = 0, x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x)
        if (!(a.at(x, y) == b.at(x, y))) {
          ++n;
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    // The bounds are inclusive, hence the + 1: differences in columns 10 to 14 give x 10 and width
    // 5. Equal pictures give an all-zero box instead of the starting values.
    if (box) *box = n ? FmRectangle{x0, y0, x1 - x0 + 1, y1 - y0 + 1} : FmRectangle{0, 0, 0, 0};
    return n;
  }
  // The window x of a place in the gob that shows it.
  int xOf(WpLoc loc) {
    // A paragraph may be split over several gobs, so the width is measured from the start of the
    // gob that was found: offset 44 in a gob starting at 40 measures four characters. A place with
    // no cached gob gives -1.
    FmGob* g = DsFindGobOfLocation(wp, &loc);
    if (!g) return -1;
    int x, y;
    DsScreenPosOfGob(wp, g, &x, &y);
    return x + DsGobCharsWidth(wp, g, 0, loc.offset - g->start.offset);
  }
};

// The first paragraph has to wrap on a letter page, because the end-of-line test needs a place
// that ends one line and starts the next. The short ones give lines that end well before the
// margin.
const std::string kText =
    para("The first paragraph runs over two lines of the letter page because it goes on and on with words "
         "until the line breaks at least once.") +
    para("Second.") + para("Third paragraph.");

TEST_F(CursorTest, TheBarIsDrawnOnceAndErasedWhole) {
  readFlow(kText, "", kLetter);
  show();
  const Picture plain = redraw();
  const int b = textBead("The first");
  select({b, 4}, {b, 4});
  DsDrawCursor(wp);
  const Picture once = grab();
  FmRectangle box;
  ASSERT_GT(differences(plain, once, &box), 0);
  // The bar and its two serifs, five pixels wide, centred on the place.
  EXPECT_EQ(box.width, 5);
  // The box starts two pixels left of the place, so adding 2 to its left edge gives the middle
  // column of the five.
  EXPECT_EQ(box.x + 2, xOf({b, 4}));
  EXPECT_TRUE(ds().cursorPainted);
  // The second draw is compared with the picture after the first, so a bar that disappeared would
  // fail here just as a doubled one would.
  DsDrawCursor(wp);
  EXPECT_EQ(differences(once, grab()), 0) << "drawing again leaves one bar";
  DsUnPaintCursor(wp);
  EXPECT_FALSE(ds().cursorPainted);
  EXPECT_EQ(differences(plain, grab()), 0);
  // A help window shows no bar unless its profile says so.
  ds().helpWindow = true;
  // The bar was unpainted just before, so any difference from the plain picture would come from
  // this call.
  DsDrawCursor(wp);
  EXPECT_EQ(differences(plain, grab()), 0);
}

// A selection's marks come back over the ink an expose draws; the bar it erased is
// owed and the next idle pass draws it.
TEST_F(CursorTest, AnExposeDrawsTheCursorAndTheSelectionAgain) {
  readFlow(kText, "", kLetter);
  show();
  redraw();
  const int b = textBead("The first");
  select({b, 4}, {b, 4});
  DsDrawCursor(wp);
  const Picture bar = grab();
  const int x = xOf({b, 4});
  // The exposed strip is 40 pixels wide and begins 20 to the left of the place, so it covers the
  // whole five-pixel bar over the full window height.
  DsExpose(wp, x - 20, 0, 40, ds().winHeight, nullptr);
  EXPECT_FALSE(ds().cursorPainted);
  WpUpdateCursor(wp);
  EXPECT_EQ(differences(bar, grab()), 0);
  EXPECT_TRUE(ds().cursorPainted);
  select({b, 0}, {b, 9});
  DsDrawCursor(wp);
  const Picture marked = grab();
  // Unlike the bar, a selection needs no later pass: the picture right after the expose must
  // already equal the marked one, with no cursor call in between.
  DsExpose(wp, 0, 0, ds().winWidth, ds().winHeight, nullptr);
  EXPECT_EQ(differences(marked, grab()), 0);
}

// The shape height is held between 6 and 1040, whatever is asked for: 3 gives 6 and 2000 gives
// 1040. The painted rectangle is cut to the window separately, so cursorShapeHeight can be larger
// than cursorRect.height.
TEST_F(CursorTest, TheBarKeepsItsLimitsAndTheWindowsEdge) {
  readFlow(kText, "", kLetter);
  show();
  redraw();
  DsDrawBarCursor(wp, 40, 100, 3);
  EXPECT_EQ(ds().cursorShapeHeight, 6);
  DsUnPaintCursor(wp);
  DsDrawBarCursor(wp, 40, 0, 2000);
  EXPECT_EQ(ds().cursorShapeHeight, 1040);
  EXPECT_EQ(ds().cursorRect.y, 0);
  EXPECT_EQ(ds().cursorRect.height, ds().winHeight);
  DsUnPaintCursor(wp);
  // Centred on x = 0 the bar would cover columns -2 to 2. The window's edge cuts off two of them,
  // which leaves x 0 and width 3.
  DsDrawBarCursor(wp, 0, 100, 20);
  EXPECT_EQ(ds().cursorRect.x, 0);
  EXPECT_EQ(ds().cursorRect.width, 3);
  DsUnPaintCursor(wp);
}

// Each ink value is 255 less the colour component, and black stays 0: "0, 128, 255" gives 255,
// 127, 0. Components are first limited to 0..255, so 300 counts as 255 and -4 as 0. An entry
// without exactly three numbers is refused.
TEST_F(CursorTest, TheBarTakesItsColourFromTheProfile) {
  struct Case {
    const char* entry;
    bool ok;
    int c, m, y;
  } cases[] = {{"255,0,0", true, 0, 255, 255}, {"0, 128, 255", true, 255, 127, 0}, {"300,0,-4", true, 0, 255, 255},
               {"1,2", false, 0, 0, 0},       {"1,2,3,4", false, 0, 0, 0},        {"red", false, 0, 0, 0}};
  for (const Case& t : cases) {
    UPSetByCode(7404, t.entry);
    int c = -1, m = -1, y = -1, k = -1;
    EXPECT_EQ(WpGetCMYKFromRGBProfile(wp, nullptr, 7404, &c, &m, &y, &k), t.ok) << t.entry;
    // For a refused entry only the return value is checked; what the call leaves in the outputs is
    // not part of the test.
    if (t.ok) {
      EXPECT_EQ((std::vector<int>{c, m, y, k}), (std::vector<int>{t.c, t.m, t.y, 0})) << t.entry;
    }
  }
  readFlow(kText, "", kLetter);
  show();
  UPSetByCode(7404, "255,0,0");
  redraw();
  const int b = textBead("Second");
  select({b, 2}, {b, 2});
  DsDrawCursor(wp);
  const Picture p = grab();
  const int x = xOf({b, 2});
  bool red = false;
  // Column x is the middle of the bar, so scanning down it finds the bar without knowing the
  // line's height or position.
  for (int y = 0; y < p.height && !red; ++y) red = p.at(x, y) == Rgb{255, 0, 0};
  EXPECT_TRUE(red) << "the bar over the page shows in the profile's colour";
}

TEST_F(CursorTest, ASelectionInvertsItsSpansAndChangesByDifference) {
  readFlow(kText, "", kLetter);
  show();
  const Picture plain = redraw();
  const int b = textBead("Third");
  select({b, 2}, {b, 5});
  DsDrawCursor(wp);
  const Picture three = grab();
  FmRectangle box;
  ASSERT_GT(differences(plain, three, &box), 0);
  EXPECT_EQ(box.x, xOf({b, 2}));
  // The highlight ends exactly where character 5 begins: the end of a selection is exclusive, on
  // the screen as in the document.
  EXPECT_EQ(box.x + box.width, xOf({b, 5}));
  // One more character: only its span changes.
  select({b, 2}, {b, 6});
  // Comparing with the three-character picture instead of the plain one shows that the part
  // already highlighted was left as it was. Inverting it again would widen the difference box to
  // the left.
  DsDrawCursor(wp);
  const Picture four = grab();
  differences(three, four, &box);
  EXPECT_EQ(box.x, xOf({b, 5}));
  EXPECT_EQ(box.x + box.width, xOf({b, 6}));
  // Back to a cursor: the highlight goes, the bar comes.
  select({b, 2}, {b, 2});
  // Drawing with an empty selection takes off the highlight and paints a bar, so the bar must be
  // unpainted before the picture can equal the plain one.
  DsDrawCursor(wp);
  DsUnPaintCursor(wp);
  EXPECT_EQ(differences(plain, grab()), 0);
}

TEST_F(CursorTest, ABlockOfTwoColumnsLeavesTheThirdPlain) {
  // Builds one table row of three cells, with texts such as a1, b1 and c1. Each cell's paragraph
  // comes before its cell_end, and the last cell_end closes the row.
  auto row = [](int n) {
    return "<row_start>\n" + para(std::string(1, 'a').append(std::to_string(n))) + "<cell_end width:2000>\n" + para(std::string(1, 'b').append(std::to_string(n))) +
           "<cell_end width:2000>\n" + para(std::string(1, 'c').append(std::to_string(n))) + "<cell_end width:2000 lastCellInRow>\n";
  };
  readFlow(para("Before.") + row(1) + row(2) + para("After."), "", kLetter);
  show();
  const Picture plain = redraw();
  const int a1 = textBead("a1"), b2 = textBead("b2"), c1 = textBead("c1"), c2 = textBead("c2");
  ASSERT_TRUE(a1 && b2 && c1 && c2);
  // In document order c1 lies between a1 and b2, so a plain text selection over this range would
  // mark it too. Setting selColumns to 2 is what makes it a block of the first two columns.
  select({a1, 0}, {b2, 2});
  wp->selColumns = 2;
  DsDrawCursor(wp);
  const Picture block = grab();
  ASSERT_GT(differences(plain, block), 0);
  for (int bead : {c1, c2}) {
    const WpLoc at{bead, 0};
    FmGob* g = DsFindGobOfLocation(wp, &at);
    ASSERT_TRUE(g);
    int x, y;
    DsScreenPosOfGob(wp, g, &x, &y);
    for (int yy = y; yy < y + g->height; ++yy)
      for (int xx = x; xx < x + g->width; ++xx) ASSERT_EQ(block.at(xx, yy), plain.at(xx, yy)) << xx << "," << yy;
  }
  for (int bead : {a1, b2}) {
    const WpLoc at{bead, 0};
    FmGob* g = DsFindGobOfLocation(wp, &at);
    ASSERT_TRUE(g);
    // Besides the pixels, the gob's display data records the highlight, so a marked cell must have
    // a width there.
    EXPECT_GT(static_cast<DsGobExtra*>(g->dsPtr)->highlightWidth, 0);
  }
}

TEST_F(CursorTest, AtTheStartOfAWrappedLineTheEndRequestShowsTheBarOnTheLineAbove) {
  readFlow(kText, "", kLetter);
  show();
  redraw();
  const int b = textBead("The first");
  const FmLine* first = DsLineInDocFromLocation(wp, {b, 0}, false, nullptr);
  ASSERT_TRUE(first);
  // One location stands for both the end of the first line and the start of the second. Only
  // eolRequest tells the drawing which of the two to show, and eolShown reports that the upper
  // line was taken.
  const WpLoc second = first->end;
  ASSERT_EQ(second.bead, b) << "the paragraph wraps";
  select(second, second);
  wp->eolRequest = 1;
  DsDrawCursor(wp);
  EXPECT_EQ(wp->eolShown, 1);
  EXPECT_EQ(ds().cursorRect.x + 2, DsRightScreenExtentOfLine(wp, first));
  DsUnPaintCursor(wp);
  // On a paragraph of its own the bar stays on its line, at its right end.
  const int s = textBead("Second");
  // The paragraph bead directly follows its text bead, so s + 1 at offset 0 is the place after the
  // last character of "Second."
  const WpLoc mark{s + 1, 0};
  ASSERT_EQ(WpClassOf(wp, mark.bead), ED_PARAGRAPH);
  select(mark, mark);
  DsDrawCursor(wp);
  const FmLine* own = DsLineInDocFromLocation(wp, {s, 0}, false, nullptr);
  EXPECT_EQ(ds().cursorRect.x + 2, DsRightScreenExtentOfLine(wp, own));
  DsUnPaintCursor(wp);
}

TEST_F(CursorTest, EveryGobIsHitAtItsCentreWithAPlaceInIt) {
  readFlow(kText + para("Tabs\there\tand there."), "", kLetter);
  show();
  redraw();
  int tested = 0;
  EachCachedGob(wp, [&](FmGob& g) {
    // Gobs without a document place, borders, paragraph signs and empty boxes are left out, since
    // a click on their centre has no text place of its own to check.
    if (!g.start.bead || DsBorderGob(wp, &g) || g.kind == FM_PILCRO || g.width < 1 || g.height < 1) return false;
    int x, y;
    DsScreenPosOfGob(wp, &g, &x, &y);
    WpLoc loc{};
    int16_t past = -1;
    FmGob* hit = DsGetGobAndLocationFromXY(wp, &loc, x + g.width / 2, y + g.height / 2, &past);
    EXPECT_EQ(hit, &g) << g.kind << " " << (g.text ? g.text : "");
    EXPECT_EQ(loc.bead, g.start.bead);
    EXPECT_GE(loc.offset, g.start.offset);
    // If a gob's end offset is below its start offset, the maximum leaves the start as the only
    // accepted offset.
    EXPECT_LE(loc.offset, std::max(g.start.offset, g.end.offset));
    EXPECT_EQ(past, 0);
    ++tested;
    return false;
  });
  // Without this count the test would pass on an empty cache, where the lambda is never called.
  EXPECT_GT(tested, 6);
}

TEST_F(CursorTest, PointsBesideAndBetweenLinesFindTheNearestGob) {
  readFlow(kText, "", kLetter);
  show();
  redraw();
  const int b = textBead("The first");
  FmLine* first = DsLineInDocFromLocation(wp, {b, 0}, false, nullptr);
  ASSERT_TRUE(first && first->numGobs);
  int x, y;
  DsScreenPosOfGob(wp, &first->gobs[0], &x, &y);
  WpLoc loc{};
  int16_t past = -1;
  // In the left margin: the line's first place.
  EXPECT_EQ(DsGetGobAndLocationFromXY(wp, &loc, x - 30, y + 3, &past), &first->gobs[0]);
  EXPECT_EQ(loc.bead, b);
  EXPECT_EQ(loc.offset, 0);
  EXPECT_EQ(past, 0);
  // Right of the line's end: its last gob, past the end.
  const int right = DsRightScreenExtentOfLine(wp, first);
  FmGob* g = DsGetGobAndLocationFromXY(wp, &loc, right + 40, y + 3, &past);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->line, first);
  EXPECT_EQ(past, 1);
  // Below all text: the vertical jump lands on the last line.
  g = DsGetNearestGobFromXY(wp, x + 5, 700, false, &past);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->start.bead, textBead("Third"));
  // Nothing is under a point of the desk, and an empty cache has nothing at all.
  EXPECT_EQ(DsGetGobFromXY(wp, 1000, 400, false), nullptr);
  // The selection is copied first because the lookups on the emptied cache must return null and
  // also leave it alone. From here on only the saved x and y are used, not the gob and line
  // pointers taken from the cache.
  const WpRange before{wp->selStart, wp->selEnd};
  DsTossCache(wp);
  EXPECT_EQ(DsGetGobAndLocationFromXY(wp, &loc, x + 5, y + 3, &past), nullptr);
  EXPECT_EQ(DsFindGobOfCursor(wp), nullptr);
  EXPECT_TRUE(DsLocEqual(wp->selStart, before.start) && DsLocEqual(wp->selEnd, before.end));
}

}  // namespace

// The middle button pastes the own primary selection where it is pressed: the
// selection's copy goes in at the point's place.
TEST_F(CursorTest, TheMiddleButtonPastesThePrimarySelectionAtThePoint) {
  readFlow(para("alpha beta"), "", kLetter);
  show();
  redraw();
  const int b = textBead("alpha");
  select({b, 0}, {b, 5});
  WpRegisterSelection(wp, 0);
  FmLine* line = DsLineInDocFromLocation(wp, {b, 0}, false, nullptr);
  ASSERT_TRUE(line && line->numGobs);
  int x, y;
  DsScreenPosOfGob(wp, &line->gobs[0], &x, &y);
  // Right of the line's end: after "beta".
  WpPasteSelection(wp, DsRightScreenExtentOfLine(wp, line) + 20, y + 3);
  std::string flow;
  // Joins the text beads of the main flow in order, so the result does not depend on whether the
  // paste lengthened the old bead or added a new one.
  for (int i = wp->flowStart + 1; i < wp->flowEnd; ++i)
    if (WpClassOf(wp, i) == ED_TEXT) flow += EdBeadText(WpBead<EdTextBead>(wp, i));
  EXPECT_EQ(flow, "alpha betaalpha");
  // The selection and its copy buffer are given up at the end, so that no primary selection
  // remains from this test.
  KvClearSelection(WpSelectionWindow(wp), 0);
  WpClearCopyBuffer(wp, WP_COPY_PRIMARY);
}
