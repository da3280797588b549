// Print set-up defaults, the record of the current presentation view, and points.
#include <gtest/gtest.h>

#include "cvtutl2.h"
#include "gedoc.h"

// Runs the print set-up functions and the two point conversions against fixed tables of expected
// values. grInitPresentationPrint fills three record handles in the GE, and grGetPrint then picks
// among them by docKind and tmpl->viewKind, so the tests create the records before they select
// one. The GE lives on the stack and is never passed to clearGE, so the test frees the records
// itself.
TEST(PrintSetup, Defaults) {
  const struct {
    int metric, wide;
    int32_t width, height, margins[4];
  } cases[] = {{0, 0, 8500, 11000, {500, 500, 500, 500}},
               {0, 1, 8500, 11000, {500, 1000, 500, 1000}},
               {1, 0, 8267, 11692, {394, 394, 394, 394}},
               {1, 1, 8267, 11692, {394, 788, 394, 788}}};
  for (const auto& c : cases) {
    GePrintInfo p{};
    // Starts from non-zero values so that the call has something to reset: 0x17 loses only bit
    // 0x10 and becomes 0x07, and bleed drops from 9 to 0.
    p.flags = 0x17;
    p.bleed = 9;
    grInitBasePrint(nullptr, &p, c.metric, c.wide, 0);
    EXPECT_EQ(p.pageX, 59750);
    EXPECT_EQ(p.pageY, 58000);
    EXPECT_EQ(p.pageWidth, c.width);
    EXPECT_EQ(p.paperWidth, c.width);
    EXPECT_EQ(p.pageHeight, c.height);
    EXPECT_EQ(p.paperHeight, c.height);
    for (int i = 0; i < 4; i++) EXPECT_EQ(p.margins[i], c.margins[i]) << i;
    EXPECT_EQ(p.scale[0], 100);
    EXPECT_EQ(p.scale[1], 100);
    EXPECT_EQ(p.bleed, 0);
    EXPECT_EQ(p.flags, 0x07u);  // landscape cleared, print marks kept
  }
}

TEST(PrintSetup, PresentationViewsPickTheirRecords) {
  GE ge{};
  Template tmpl{};
  ge.docKind = 2;
  ge.tmpl = &tmpl;
  grInitPresentationPrint(&ge, 1, 0, 0);
  ASSERT_NE(ge.handoutPrint, nullptr);
  ASSERT_NE(ge.notesPrint, nullptr);
  ASSERT_NE(ge.outlinePrint, nullptr);
  EXPECT_EQ((*ge.notesPrint)->pageWidth, 8267);
  GePrintInfo* const before = *ge.notesPrint;
  grInitPresentationPrint(&ge, 0, 0, 0);  // records already there are kept
  EXPECT_EQ(*ge.notesPrint, before);
  const struct {
    int view;
    GePrintInfo* want;
  } cases[] = {{4, *ge.outlinePrint}, {5, *ge.notesPrint}, {6, *ge.notesPrint}, {7, *ge.handoutPrint},
               {8, *ge.handoutPrint}, {1, &ge.printInfo}};
  for (const auto& c : cases) {
    tmpl.viewKind = c.view;
    EXPECT_EQ(grGetPrint(&ge), c.want) << c.view;
  }
  // The view kind counts only with docKind 2: view 4 picked the outline record above and now gives
  // the GE's own printInfo.
  ge.docKind = 0;
  tmpl.viewKind = 4;
  EXPECT_EQ(grGetPrint(&ge), &ge.printInfo);
  for (GePrintInfo** h : {ge.handoutPrint, ge.notesPrint, ge.outlinePrint}) {
    // The record goes first, since its address is read through the handle freed next.
    gfree(&ge, *h);
    gfree(&ge, h);
  }
}

TEST(PrintSetup, PointConversions) {
  const struct {
    int units;
    double points;
  } toPoints[] = {{1000, 72.0}, {7, 0.5}, {-7, -0.5}, {0, 0.0}, {-1000, -72.0}};
  for (const auto& c : toPoints) EXPECT_DOUBLE_EQ(grDotsToPoints(nullptr, c.units), c.points) << c.units;
  // 12.34 points are 171.39 units and give 171, 0.5 are 6.94 and give 7, but -0.05 is -0.69 and
  // gives 0, not -1.
  const struct {
    double points;
    int units;
  } toUnits[] = {{72.0, 1000}, {12.34, 171}, {-0.05, 0}, {-72.0, -1000}, {0.5, 7}};
  for (const auto& c : toUnits) EXPECT_EQ(grPointsToDots(nullptr, c.points), c.units) << c.points;
}
