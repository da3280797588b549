// Clicks on the parts of a built chart: the status texts and the dialog macros a
// double click chooses, and the part names a single click finds through the parent.
#include <gtest/gtest.h>

#include <string>

#include "chartfixture.h"
#include "geclick.h"
#include "xlt.h"

namespace {

constexpr int kFgX = 15, kFgZ = 17;

class ChartClicks : public ChartDoc {
 protected:
  thing* chart3D() {
    Chart& c = fixedCatVal(addChart(4000, 3000), 0, 100);
    c.threeD = 1, c.rightAngle = 1, c.rotation = -20, c.elevation = 15, c.depthPercent = 80;
    addSeries(c, 2, {10, 20});
    addSeries(c, 2, {30, 40});
    return build(c);
  }
};

TEST_F(ChartClicks, AxesByTheirDirection) {
  thing* g = chart3D();
  ASSERT_NE(g, nullptr);
  Chart& c = ge->charts[0];
  thing* x = slot(c, g, kFgX), *z = slot(c, g, kFgZ);
  ASSERT_NE(x, nullptr);
  ASSERT_NE(z, nullptr);
  int type = 0, position = -1;
  getAxisInfo(ge, z, g, &type, &position);
  EXPECT_EQ(type, 52);
  const GeChartClick onX = geChartDoubleClickAction(ge, g, x);
  EXPECT_STREQ(onX.status, "?tX Axis.");
  EXPECT_EQ(onX.macro, 737);
  EXPECT_EQ(onX.args, "0 50");
  // A z axis keeps the group's text and starts no dialog.
  const GeChartClick onZ = geChartDoubleClickAction(ge, g, z);
  EXPECT_STREQ(onZ.status, "?tGroup.");
  EXPECT_EQ(onZ.macro, -1);
  // Through its parent a part of the z axis is named; the axis rule of a single click
  // shows nothing for it.
  thing* inner = geMembers(z) ? geMembers(z)->members[0] : nullptr;
  ASSERT_NE(inner, nullptr);
  EXPECT_STREQ(getPartTypeFromParent(ge, z, g, inner), XLT("?tZ Axis Part."));
  doChartSingleClick(ge, g, z);
  EXPECT_EQ(ge->statusText, nullptr);
  doChartSingleClick(ge, g, x);
  ASSERT_NE(ge->statusText, nullptr);
  EXPECT_STREQ(ge->statusText, XLT("?tX Axis."));
}

}  // namespace
