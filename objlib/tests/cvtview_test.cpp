// Paths and clip masks mapped through the view and the pending scaling, written back
// in document units or left alone; texts drawn only where there is a window.
#include <gtest/gtest.h>

#include "gedoc.h"
#include "cvtview.h"
#include "imgtext.h"

TEST(Tools, PathsFollowTheViewAndThePendingScaling) {
  GE ge{};
  ge.zoomX = 2000;
  ge.zoomY = 500;
  ge.viewX = 100;
  ge.viewY = -40;
  ge.scaleFromWidth = 100;
  ge.scaleToWidth = 300;  // three times as wide
  ge.scaleFromHeight = ge.scaleToHeight = 50;
  ge.shadowShiftX = 8;
  ge.shadowShiftY = -6;
  Point pts[2] = {{100, -40}, {150, 60}};
  Point ctl[2] = {{110, 0}, {0, 0}};
  path p{2, 2, pts, ctl};
  subScalePoly(&ge, 1, &p, kScaleDraw, 0);  // drawing leaves the thing as it was
  EXPECT_EQ(pts[1].x, 150);
  subScalePoly(&ge, 1, &p, kScaleApply, 0);
  // x: device 2 (150 - 100) = 100, scaled 300, back 300 / 2 + 100; y: device 50, back 100 - 40.
  EXPECT_EQ(pts[0].x, 100);
  EXPECT_EQ(pts[0].y, -40);
  EXPECT_EQ(pts[1].x, 250);
  EXPECT_EQ(pts[1].y, 60);
  EXPECT_EQ(ctl[0].x, 130);
  EXPECT_EQ(ctl[0].y, 0);
  // A shadow copy is shifted by the device offset.
  ge.scaleFromWidth = 0;
  Point corner[5] = {{100, -40}, {200, -40}, {200, 0}, {100, 0}, {100, -40}};
  path mp{5, 0, corner, nullptr};
  ClipPath mask{&mp, 1};
  subScaleClipMask(&ge, &mask, kScaleApply, 1);
  EXPECT_EQ(corner[0].x, 104);   // 8 device units at zoom 2000
  EXPECT_EQ(corner[0].y, -52);   // -6 at zoom 500
  subScaleClipMask(&ge, nullptr, kScaleApply, 0);
}

TEST(Tools, TextsAreDrawnOnlyWithAWindowOrAStream) {
  GE ge{};
  Kvtext text{};
  TmAmSE = 0;
  EXPECT_EQ(geDispTx(&ge, &text), 0);
  EXPECT_EQ(text.stateFlags, 0u);  // not even prepared
}
