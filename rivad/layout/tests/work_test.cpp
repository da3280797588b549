// Work items, the format stop bead and the line cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dsfonts.h"
#include "fmutils.h"
#include "fmwork.h"
#include "wpbead.h"
#include "wpnames.h"
#include "wpput.h"
#include "wpresolve.h"
#include "layoutfixture.h"

namespace {

std::vector<std::pair<int, int>> queue(WPX* wp) {
  std::vector<std::pair<int, int>> q;
  for (int i = 0; i < wp->numWorkItems; ++i) q.push_back({wp->workItems[i].kind, wp->workItems[i].bead});
  return q;
}

// The first bead of a class; 0 for none.
int firstOfClass(WPX* wp, int cls) {
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == cls) return b;
  return 0;
}

// The left indent a urect being laid out finds for the paragraph.
int keptLeftIndent(WPX* wp, int para) {
  const FmURectParaMemo memo(wp);
  FmLineParaAttrs own;
  return FmResolveLineParaAttrs(wp, para, &own)->pa.leftIndent;
}

void setLeftIndent(WpParaGroup& group, int indent) {
  group.v.leftIndent = indent;
  group.paraMask |= WP_PM_LEFTINDENT;
}

}  // namespace

TEST_F(LayoutTest, WorkItemsKeepBeadOrderWithinAKind) {
  for (FmWorkItem w : {FmWorkItem{1, 40}, {4, 12}, {1, 30}, {4, 12}}) FmAddWorkItem(wp, &w);
  EXPECT_EQ(queue(wp), (std::vector<std::pair<int, int>>{{1, 30}, {1, 40}, {4, 12}}));
  FmWorkItem out{9, 9};
  EXPECT_EQ(FmTestWorkItem(wp, &out, 4), 1);
  EXPECT_EQ(out.bead, 12);
  EXPECT_EQ(FmNextWorkItem(wp, &out, 1, 30), 1);
  EXPECT_EQ(out.bead, 40);
  EXPECT_EQ(FmGetWorkItem(wp, &out, 0), 1);  // any kind: the first
  EXPECT_EQ(out.kind, 1);
  EXPECT_EQ(out.bead, 30);
  for (FmWorkItem w : {FmWorkItem{5, 17}, {5, 20}, {2, 3}}) FmAddWorkItem(wp, &w);
  EXPECT_EQ(FmNextWorkItem(wp, &out, 5, 17), 1);
  EXPECT_EQ(out.bead, 20);
  FmClearPageWorkItems(wp);
  EXPECT_EQ(queue(wp), (std::vector<std::pair<int, int>>{{5, 17}, {5, 20}}));
  FmClearAllWorkItems(wp);
  out.bead = 99;
  EXPECT_EQ(FmGetWorkItem(wp, &out, 0), 0);
  EXPECT_EQ(out.bead, 0);
  EXPECT_EQ(wp->workItems, nullptr);
}

TEST_F(LayoutTest, FormatStopBeadKeepsTheEarlierOne) {
  FmSetFormatStopBead(wp, 50);
  FmSetFormatStopBead(wp, 70);
  EXPECT_EQ(wp->formatStopBead, 50);
  EXPECT_TRUE(FmBeadIsFormatStopBead(wp, 50));
  EXPECT_FALSE(FmBeadIsFormatStopBead(wp, 0));
  FmResetFormatStopBead(wp);
  FmSetFormatStopBead(wp, 70);
  EXPECT_EQ(wp->formatStopBead, 70);
}

class LineCacheTest : public LayoutTest {
protected:
  FmPage page{};
  FmURect* urect = nullptr;

  void SetUp() override {
    LayoutTest::SetUp();
    readFlow("<text \"one\">\n<para \"Normal\">\n");
    FmRect* r = FmAddFlowRects(wp, &page, 1);
    urect = FmInsertURects(wp, r, 0, 1);
    urect->width = 6500;
    FmInsertLines(wp, urect, 0, 1);
  }
  void TearDown() override {
    FmDeactivateLineCache(wp);
    FmCleanPage(wp, &page);
    LayoutTest::TearDown();
  }
  // A clean text line from 12 to 14 with one gob, optionally a picture.
  FmLine* line(int kind = FM_TEXT) {
    FmLine* l = &page.rects[0].urects[0].lines[0];
    l->start = {12, 0};
    l->end = {14, 0};
    l->x = 1440;
    l->y = 1000;
    l->status = FM_MORE;
    FmGob* g = FmInsertGobs(wp, l, 0, 1);
    g->kind = uint8_t(kind);
    g->x = 1500;
    g->y = 1010;
    g->text = FmStrdup(wp, "abc");
    return l;
  }
};

TEST_F(LineCacheTest, ACleanedLineComesBackAtAnotherPlace) {
  FmActivateLineCache(wp);
  FmCleanLine(wp, line());
  FmLine* l = &page.rects[0].urects[0].lines[0];
  l->start = {12, 0};
  l->x = 1540;
  l->y = 3000;
  ASSERT_EQ(FmLineFromCache(wp, l), 1);
  ASSERT_EQ(l->numGobs, 1);
  EXPECT_STREQ(l->gobs[0].text, "abc");
  EXPECT_EQ(l->gobs[0].x, 1600);
  EXPECT_EQ(l->gobs[0].y, 3010);
  EXPECT_EQ(l->end.bead, 14);
}

// A gob taken back keeps its misspellings only while it has marks, and never the
// display's state.
TEST_F(LineCacheTest, AGobTakenBackKeepsOnlyMarkedMisspellings) {
  // What the gob holds (a misspellings block, its marks, the display's state) and
  // whether its misspellings come back.
  struct Case {
    const char* what;
    bool misspells;
    int marks;
    bool display, kept;
  } cases[] = {
      {"marks", true, 1, false, true},
      {"marks and the display's state", true, 1, true, true},
      {"a block without marks", true, 0, false, false},
      {"marks counted without a block", false, 1, false, false},
      {"the display's state alone", false, 0, true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FmActivateLineCache(wp);
    FmLine* l = line();
    FmGob* g = &l->gobs[0];
    if (k.misspells) g->misspells = static_cast<int32_t*>(FmAlloc(wp, 2 * sizeof(int32_t)));
    g->numMisspells = k.marks;
    g->spellWord = 7;
    if (k.display) g->dsPtr = FmAlloc(wp, 16);
    g->dsWord = 9;
    FmCleanLine(wp, l);
    l->start = {12, 0};
    ASSERT_EQ(FmLineFromCache(wp, l), 1);
    g = &l->gobs[0];
    EXPECT_EQ(g->misspells != nullptr, k.kept);
    EXPECT_EQ(g->numMisspells, k.kept ? k.marks : 0);
    EXPECT_EQ(g->spellWord, k.kept ? 7 : 0);
    EXPECT_EQ(g->dsPtr, nullptr);
    EXPECT_EQ(g->dsWord, 0);
    FmDeactivateLineCache(wp);
    FmCleanLine(wp, l);
  }
}

// The cache keeps its storage from page to page: what a page left in it is gone
// when it is turned on again, and what the next page puts in comes back.
TEST_F(LineCacheTest, TurningTheCacheOffForgetsItsLinesAndTheNextPageFillsItAgain) {
  FmActivateLineCache(wp);
  FmCleanLine(wp, line());
  FmDeactivateLineCache(wp);
  FmActivateLineCache(wp);
  FmLine* l = &page.rects[0].urects[0].lines[0];
  l->start = {12, 0};
  EXPECT_EQ(FmLineFromCache(wp, l), 0);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    FmCleanLine(wp, line());
    l->start = {12, 0};
    ASSERT_EQ(FmLineFromCache(wp, l), 1);
    EXPECT_STREQ(l->gobs[0].text, "abc");
    FmDeactivateLineCache(wp);
    FmActivateLineCache(wp);
  }
}

// Lines of one bucket taken back in any order each find their own entry, never
// one taken already nor one of a page before.
TEST_F(LineCacheTest, LinesOfOneBucketComeBackInAnyOrder) {
  FmInsertLines(wp, urect, 1, 2);
  FmLine* lines = page.rects[0].urects[0].lines;
  const WpLoc starts[] = {{12, 0}, {12, 2}, {13, 0}};
  const char* texts[] = {"ab", "c", "def"};
  auto fill = [&] {
    for (int i = 0; i < 3; ++i) {
      FmLine* l = &lines[i];
      l->start = starts[i];
      l->end = i < 2 ? starts[i + 1] : WpLoc{14, 0};
      l->status = FM_MORE;
      FmInsertGobs(wp, l, 0, 1)->text = FmStrdup(wp, texts[i]);
    }
  };
  // 1: the line's own, 0: none, -1: another's.
  auto takeBack = [&](int i) {
    FmLine* l = &lines[i];
    l->flags |= FM_LINE_DIRTY;  // its gobs given back, not cached
    FmCleanLine(wp, l);
    l->start = starts[i];
    if (!FmLineFromCache(wp, l)) return 0;
    return l->numGobs == 1 && std::strcmp(l->gobs[0].text, texts[i]) == 0 ? 1 : -1;
  };
  FmActivateLineCache(wp);
  fill();
  for (int i = 0; i < 3; ++i) FmCleanLine(wp, &lines[i]);
  EXPECT_EQ(takeBack(1), 1);
  EXPECT_EQ(takeBack(0), 1);
  EXPECT_EQ(takeBack(1), 0) << "taken already";
  EXPECT_EQ(takeBack(2), 1);
  FmDeactivateLineCache(wp);

  FmActivateLineCache(wp);
  for (int i = 0; i < 3; ++i) FmCleanLine(wp, &lines[i]);
  fill();
  for (int i = 0; i < 3; ++i) FmCleanLine(wp, &lines[i]);
  EXPECT_EQ(takeBack(0), 1);
  FmDeactivateLineCache(wp);
  FmActivateLineCache(wp);
  fill();
  FmCleanLine(wp, &lines[2]);
  EXPECT_EQ(takeBack(1), 0) << "left by the page before";
  EXPECT_EQ(takeBack(2), 1);
}

TEST_F(LineCacheTest, WhatTheCacheRefuses) {
  struct Case {
    const char* what;
    int stopBead;
    int gobKind;
    bool changeBead;
    int y;
  } cases[] = {
      {"stop bead inside", 13, FM_TEXT, false, 1000},
      {"a bead changed", 0, FM_TEXT, true, 1000},
      {"a picture elsewhere", 0, FM_BITMAP, false, 2000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FmResetFormatStopBead(wp);
    FmActivateLineCache(wp);
    FmLine* l = line(k.gobKind);
    if (k.stopBead) FmSetFormatStopBead(wp, k.stopBead);
    FmCleanLine(wp, l);
    FmResetFormatStopBead(wp);
    if (k.changeBead) EdFreeBead(wp, EDBeadAlloc(wp, ED_TEXT));  // a new bead number
    l->start = {12, 0};
    l->y = k.y;
    EXPECT_EQ(FmLineFromCache(wp, l), 0);
    FmDeactivateLineCache(wp);
    FmCleanLine(wp, l);
  }
}

// Beads of one attribute record resolve by their paragraph's style, and what a
// layout kept is not what the next layout finds once the style has changed or the
// font table has gone.
TEST_F(LayoutTest, KeptTextAttributesFollowTheParagraphStyle) {
  readFlow("<text \"one\">\n<para \"Normal\">\n<text \"two\">\n<para \"Big\">\n",
           "<style \"Big\" parent \"Normal\" size:18 >\n");
  std::vector<int> texts;
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_TEXT) texts.push_back(b);
  ASSERT_EQ(texts.size(), 2u);
  ASSERT_EQ(WpBeadTextGroup(wp->beads[texts[0]]), WpBeadTextGroup(wp->beads[texts[1]]));
  auto sizeOf = [&](int bead) {
    WpTextAttrs a{};
    const int dex = FmResolveBeadTextAttrs(wp, bead, &a);
    const WpTextAttrs* kept = FmAttrsOfDex(wp, dex);
    EXPECT_TRUE(kept && kept->size == a.size && kept->face == a.face);
    return a.size;
  };
  {
    const FmURectParaMemo memo(wp);
    EXPECT_EQ(sizeOf(texts[0]), 12);
    EXPECT_EQ(sizeOf(texts[1]), 18);
    EXPECT_EQ(sizeOf(texts[0]), 12);
    FmFreeFontTable(wp);
    EXPECT_EQ(sizeOf(texts[1]), 18);
  }
  const int big = getStyleBeadGivenHashName(wp, WpStyleName(wp, "Big"));
  ASSERT_GT(big, 0);
  WpBead<EdStyleBead>(wp, big)->attrs->text.v.size = 24;
  WpClearStyleCache(wp);
  const FmURectParaMemo memo(wp);
  EXPECT_EQ(sizeOf(texts[1]), 24);
}

// A paragraph's attributes kept while one urect is laid out are not what the next
// urect finds once its style has changed.
TEST_F(LayoutTest, KeptParagraphAttributesFollowTheStyle) {
  readFlow("<text \"one\">\n<para \"Big\">\n", "<style \"Big\" parent \"Normal\" size:18 >\n");
  const int para = firstOfClass(wp, ED_PARAGRAPH);
  ASSERT_GT(para, 0);
  const int before = keptLeftIndent(wp, para);
  const int big = getStyleBeadGivenHashName(wp, WpStyleName(wp, "Big"));
  ASSERT_GT(big, 0);
  setLeftIndent(WpBead<EdStyleBead>(wp, big)->attrs->para, before + 777);
  WpClearStyleCache(wp);
  EXPECT_EQ(keptLeftIndent(wp, para), before + 777);
}

// A paragraph's attributes kept for its record are not what the next urect finds
// once an edit changed the looks in that same record.
TEST_F(LayoutTest, KeptParagraphAttributesFollowAnEditInTheirRecord) {
  readFlow("<text \"one\">\n<para \"Normal\">\n");
  const int para = firstOfClass(wp, ED_PARAGRAPH);
  ASSERT_GT(para, 0);
  const int before = keptLeftIndent(wp, para);
  setLeftIndent(WpBead<EdParagraphBead>(wp, para)->attrs->para, before + 555);
  edEditBeads(wp, para, para, ED_EDIT_CHANGE);
  EXPECT_EQ(keptLeftIndent(wp, para), before + 555);
}

// What urects kept is not what the next one finds once an edit changed a bead's
// looks, even where its record stays where it was, keyed as before.
TEST_F(LayoutTest, KeptTextAttributesFollowAnEditOfTheBeadsLooks) {
  readFlow("<text \"one\" size:10 >\n<para \"Normal\">\n");
  const int text = firstOfClass(wp, ED_TEXT);
  ASSERT_GT(text, 0);
  auto sizeOf = [&] {
    const FmURectParaMemo memo(wp);
    WpTextAttrs a{};
    FmResolveBeadTextAttrs(wp, text, &a);
    return a.size;
  };
  EXPECT_EQ(sizeOf(), 10);
  WpBead<EdTextBead>(wp, text)->attrs->text.v.size = 20;
  edEditBeads(wp, text, text, ED_EDIT_CHANGE);
  EXPECT_EQ(sizeOf(), 20);
}

// More looks than the kept attributes hold at once, asked for in turn and again
// while one urect is laid out: each bead answers its own, whatever was kept or
// forgotten meanwhile.
TEST_F(LayoutTest, ManyKeptTextAttributesEachAnswerTheirOwn) {
  std::string flow;
  for (int size = 6; size < 46; ++size)
    flow += "<text \"s" + std::to_string(size) + "\" size:" + std::to_string(size) + " >\n<para \"Normal\">\n";
  readFlow(flow);
  std::vector<std::pair<int, int>> texts;  // bead and its size
  for (int b = 1; b < wp->numBeads; ++b)
    if (WpClassOf(wp, b) == ED_TEXT) texts.push_back({b, std::atoi(EdBeadText(WpBead<EdTextBead>(wp, b)) + 1)});
  ASSERT_EQ(texts.size(), 40u);
  const FmURectParaMemo memo(wp);
  for (int round = 0; round < 3; ++round)
    for (size_t i = 0; i < texts.size(); i += round + 1) {
      WpTextAttrs a{};
      const int dex = FmResolveBeadTextAttrs(wp, texts[i].first, &a);
      EXPECT_EQ(a.size, texts[i].second) << "round " << round;
      const WpTextAttrs* kept = FmAttrsOfDex(wp, dex);
      ASSERT_NE(kept, nullptr);
      EXPECT_EQ(kept->size, texts[i].second);
    }
}
