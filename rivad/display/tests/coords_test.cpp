// Pages in pixels: edges, hit areas and tab leaders.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dscache.h"
#include "dscoords.h"
#include "dsfonts.h"
#include "dsmain.h"
#include "fmutils.h"
#include "screenfixture.h"
#include "wpapp.h"

TEST(DisplayEdges, AbuttingBoxesStayAbuttingAtEveryZoom) {
  for (int zoom : {10, 25, 33, 50, 67, 75, 100, 125, 150, 200, 333, 400}) {
    const int num = 3 * zoom, den = 4000;
    for (int x = 0; x < 20000; x += 137) {
      const int w1 = 311 + x % 97, w2 = 45 + x % 13;
      // Boxes (x, w1) and (x + w1, w2) in mils, converted by their edges.
      const int a = DsEdgeF(x, num, den), b = DsEdgeF(x + w1, num, den), c = DsEdgeF(x + w1 + w2, num, den);
      EXPECT_EQ(a + (b - a), b) << zoom;
      EXPECT_GE(c - b, 0) << zoom;
      const int ea = DsEdgeE(x, num, den), eb = DsEdgeE(x + w1, num, den);
      EXPECT_EQ(ea + (eb - ea), eb);
    }
  }
  // The two forms round halves up: 160 mils at 100 % are 12 pixels, 8500 are 637.5 -> 638.
  EXPECT_EQ(DsEdgeE(160, 300, 4000), 12);
  EXPECT_EQ(DsEdgeF(8500, 300, 4000), 638);
}

namespace {

// An instance rendered elsewhere (no window) with one cached page holding a frame
// rect at (100, 100), 50 x 50 pixels, with one urect.
struct FrameOnAPage : ::testing::Test {
  WPX* wp = nullptr;
  FmRect* frame = nullptr;
  void SetUp() override {
    wp = WpAllocGlobalStuct(0, 0);
    DsInitWpInstance(wp, 0, 0, 8500, 11000);
    FmPage* page = DsAddPage(wp);
    frame = FmInsertRects(wp, page, 0, 1);
    frame->flags = FM_FRAME_RECT;
    frame->x = frame->y = 100;
    frame->width = frame->height = 50;
    FmURect* u = FmInsertURects(wp, frame, 0, 1);
    u->x = u->y = 110;
    u->width = u->height = 30;
  }
  void TearDown() override { WpFreeGlobalStruct(wp); }
};

}  // namespace

TEST_F(FrameOnAPage, ASelectedFrameIsHitWithinTwiceTheSensitivity) {
  DsDisplay* d = wp->display;
  d->sensitivity = 3;
  // The urect itself, grown by the sensitivity.
  EXPECT_NE(DsURectFromSensitiveXY(wp, 142, 125), nullptr);
  EXPECT_EQ(DsURectFromSensitiveXY(wp, 143, 125), nullptr);
  d->objSelected = true;
  const struct {
    int x, y;
    bool hit;
  } points[] = {{155, 125, true}, {156, 125, false}, {95, 125, true}, {94, 125, false},
                {125, 155, true}, {125, 156, false}, {125, 95, true},  {125, 94, false}};
  for (const auto& p : points)
    EXPECT_EQ(DsURectFromSensitiveXY(wp, p.x, p.y) != nullptr, p.hit) << p.x << "," << p.y;
  // The exact tests only inside the boxes, the first hit in cache order.
  EXPECT_EQ(DsRectFromXY(wp, 120, 120, false, false), frame);
  EXPECT_EQ(DsRectFromXY(wp, 120, 120, true, false), nullptr);
  EXPECT_EQ(DsURectFromXY(wp, 105, 105, false, false), nullptr);
  EXPECT_EQ(DsRectFromXY(wp, 150, 120, false, false), nullptr);
}

class LeaderTest : public ScreenTest {};

TEST_F(LeaderTest, LeadersRepeatWholeOnThePageGridAndUnderscoresStayLines) {
  readFlow(para("x"), "", kLetter);
  show();
  int bead = 0;
  for (int i = 1; i < wp->numBeads && !bead; ++i)
    if (wp->beads[i]->beadClass == ED_TEXT) bead = i;
  ASSERT_GT(bead, 0);
  WpTabStop stop{};
  FmGob gob{};
  gob.kind = FM_LEFT_TAB;
  gob.tabStop = &stop;
  gob.start = {bead, 0};
  WpTextAttrs attrs{};
  FmChooseAttrsForBead(wp, bead, &attrs, &gob.attrDex);
  gob.x = 101;
  gob.width = 200;
  // The screen font's glyphs are set at their screen widths; image text (the
  // WYSIWYG view) and a print set them at their printer widths, and a leader
  // counted in the other widths ran on past its tab, through the text after it.
  for (const int imageText : {0, 1}) {
    ds().imageText = imageText;
    std::strcpy(stop.leader, "-.");
    // The leader takes the place of a text the layout gave the gob.
    gob.text = FmGobTextDup(wp, "laid");
    DsFormatTabLeader(wp, &gob);
    ASSERT_NE(gob.text, nullptr) << imageText;
    auto milsOf = [&](const char* c) {
      return imageText ? FmBeadWCharsWidth(wp, c, 1, bead) : DsPixToMilsX(wp, DsWidthOfString(wp, c, 1, gob.attrDex));
    };
    const int dash = milsOf("-"), dot = milsOf(".");
    const int S = dash + dot, start = DsPixToMilsX(wp, gob.x), width = DsPixToMilsX(wp, gob.width);
    const std::string text = gob.text;
    // Characters in the pattern's order from where the page grid puts them.
    const int firstPos = start - start % S + (start % S ? (start % S <= dash ? dash : S) : 0);
    const int firstIndex = (firstPos - (start - start % S)) == dash ? 1 : 0;
    for (size_t i = 0; i < text.size(); ++i) EXPECT_EQ(text[i], "-."[(firstIndex + i) % 2]) << i;
    // As many as end inside the tab.
    int end = firstPos;
    for (size_t i = 0; i < text.size(); ++i) end += (firstIndex + i) % 2 ? dot : dash;
    EXPECT_LT(end, start + width) << imageText;
    EXPECT_GE(end + ((firstIndex + text.size()) % 2 ? dot : dash), start + width) << imageText;
    if (!imageText) {
      // Drawn in the screen font, the leader ends inside the gob's pixels.
      const int drawn = DsGobExtraOf(wp, &gob)->textOffset + DsWidthOfString(wp, gob.text, int(text.size()), gob.attrDex);
      EXPECT_LE(drawn, gob.width);
    }
    FmFreeGobText(wp, gob.text);
    FmFree(wp, gob.dsPtr);
    gob.text = nullptr;
    gob.dsPtr = nullptr;
    // Underscores are drawn as an underline: no text.
    std::strcpy(stop.leader, "____");
    DsFormatTabLeader(wp, &gob);
    EXPECT_EQ(gob.text, nullptr);
    FmFree(wp, gob.dsPtr);
    gob.dsPtr = nullptr;
  }
}

TEST_F(LeaderTest, TheLastRunOfALeftAlignedLineTakesItsScreenWidth) {
  readFlow("<text \"Left aligned words\">\n<para \"Normal\">\n<text \"Right aligned words\">\n"
           "<para \"Normal\" justifyRight>\n",
           "", kLetter);
  show();
  DsRedrawScreen(wp);
  std::vector<FmGob*> lasts;
  EachCachedGob(wp, [&](FmGob& g) {
    if (g.kind == FM_TEXT && g.text && *g.text) lasts.push_back(&g);
    return false;
  });
  ASSERT_EQ(lasts.size(), 2u);
  const FmGob& left = *lasts[0];
  const FmGob& right = *lasts[1];
  // Left aligned: as wide as the screen font draws it, and marked as decided.
  EXPECT_EQ(left.width, DsWidthOfString(wp, left.text, int(std::strlen(left.text)), left.attrDex));
  EXPECT_EQ(left.displayMark, left.width);
  // Right aligned: the layout's width stays, and screen fitting may split it.
  EXPECT_EQ(right.displayMark, -1);
}

TEST_F(LeaderTest, TheRangeOfTheScreenIgnoresHorizontalScrolling) {
  readFlow(para("first line") + para("second line"), "", kLetter);
  show();
  DsRedrawScreen(wp);
  WpRange shown;
  ASSERT_TRUE(DsRangeOfScreen(wp, &shown));
  DsScrollHorizontal(wp, 5000, 0);
  WpRange far;
  ASSERT_TRUE(DsRangeOfScreen(wp, &far));
  EXPECT_EQ(far.start.bead, shown.start.bead);
  EXPECT_EQ(far.end.bead, shown.end.bead);
  // A view below every page: nothing.
  ds().viewTop = 100000;
  EXPECT_FALSE(DsRangeOfScreen(wp, &far));
  EXPECT_EQ(far.start.bead, 0);
}
