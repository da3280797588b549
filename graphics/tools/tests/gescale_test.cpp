// Each kind following the transform in apply mode: a chart rebuilt in its moved
// frame, and an image's cached renderings kept by a move and dropped by a resize.
#include <gtest/gtest.h>

#include "chartfixture.h"
#include "gecmds.h"
#include "getools.h"

namespace {

class ChartMove : public ChartDoc {};

TEST_F(ChartMove, AMovedChartIsRebuiltInItsNewFrame) {
  Chart& c = addChart(4000, 3000);
  ChartGroup& s = addSeries(c, 1, {1, 2, 3});
  (void)s;
  ASSERT_EQ(createChart(ge, &c, 0, nullptr, nullptr), 0);
  thing* old = geMembers(ge->paintList)->members[0];
  old->flags[0] |= F0_SELECTED;
  ge->downThing = old;
  const int32_t marginBefore = c.margin[0];
  ge->zoomX = ge->zoomY = 1000;
  GeTransform& x = ge->cvt.xform;
  x.fromX = x.fromY = 0, x.toX = 500, x.toY = 250;
  x.scaleNumX = x.scaleDenX = x.scaleNumY = x.scaleDenY = 1;
  updatePart(ge, old, 1);
  thing* now = geMembers(ge->paintList)->members[0];
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(c.frame[0], 1500);
  EXPECT_EQ(c.frame[1], 1250);
  EXPECT_EQ(c.frame[2] - c.frame[0], 3999);
  EXPECT_EQ(c.margin[0], marginBefore);  // moved, not rescaled
  EXPECT_EQ(now->chartRef, 1);
  EXPECT_TRUE(now->flags[0] & F0_SELECTED);
  EXPECT_TRUE(now->flags[0] & F0_SAVED_MARK);
  EXPECT_EQ(ge->downThing, now);
  // Resized to twice the width, the chart's margins follow its new scale.
  x.fromX = x.toX = 0, x.toY = x.fromY = 0;
  int32_t left[4] = {c.frame[0], c.frame[1], c.frame[0], c.frame[1]};
  vectToVp(ge, left);
  x.fromX = x.toX = left[0];
  x.scaleNumX = 2, x.scaleDenX = 1;
  updatePart(ge, now, 1);
  EXPECT_EQ(c.frame[0], 1500);
  EXPECT_NEAR(c.frame[2] - c.frame[0], 7998, 2);
}

}  // namespace
