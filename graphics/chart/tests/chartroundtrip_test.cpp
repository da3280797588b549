// A built chart through the graphics document codec: the chart read back is rebuilt
// by gRedrawCharts and written again the same.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart.h"
#include "cmaps.h"
#include "docfixture.h"
#include "fontsuite.h"
#include "kgchart.h"

namespace {

class ChartRoundTrip : public DocTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(startTestFontLayer()); }
  static std::string chartSection(const std::string& document) {
    const size_t from = document.find("CHART \""), to = document.find("END CHART\n");
    return from == std::string::npos || to == std::string::npos ? "" : document.substr(from, to - from);
  }
  // Written by a writer that remembers nothing of the reading.
  void roundTrip(int kind, int type, int labels, int threeD = 0, int seriesCount = 0);
  std::string writeFresh() {
    gfree(&ge, st->outStart);  // the fresh state forgets the last text written
    st->outStart = nullptr;
    freshWriter(0, 0);
    return writeDocument();
  }
};

TEST_F(ChartRoundTrip, RebuiltChartsWriteAsTheyWereRead) {
  // A value chart of one series; a category chart of bars and a line with its axes,
  // grids, legend and data labels.
  struct Case {
    int kind, type, labels;
  } cases[] = {{2, 0, 0}, {1, 2, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    roundTrip(k.kind, k.type, k.labels);
  }
}

TEST_F(ChartRoundTrip, EveryKindBuildsAndRoundTrips) {
  // Each kind of chart with series of a type it draws, flat and in 3-D: pies, value
  // charts with a trend, histograms, the strata kinds, spider, surface and cent-val
  // charts, high-low and trend series of category charts, 3-D bars, stacks and lines.
  struct Case {
    int kind, type, labels, threeD, series;
  } cases[] = {
      {0, 8, 2, 0, 3},  {0, 8, 1, 1, 3},  {2, 15, 1, 0, 1}, {2, 5, 0, 0, 1},  {3, 2, 1, 0, 2},  {3, 2, 0, 1, 2},
      {10, 2, 0, 0, 2}, {4, 0, 0, 0, 2},  {5, 12, 1, 0, 2}, {5, 12, 0, 1, 2}, {5, 7, 0, 1, 1},  {6, 0, 0, 0, 1},
      {7, 19, 0, 0, 2}, {8, 12, 0, 0, 3}, {9, 12, 0, 0, 3}, {1, 15, 0, 0, 1}, {1, 10, 1, 1, 2}, {1, 2, 0, 1, 2},
      {1, 0, 1, 1, 2},  {1, 9, 0, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(bg_chart_types[k.kind].name) + " of " + bg_types[k.type].name +
                 (k.threeD ? " in 3-D" : ""));
    roundTrip(k.kind, k.type, k.labels, k.threeD, k.series);
  }
}

void ChartRoundTrip::roundTrip(int kind, int type, int labels, int threeD, int seriesCount) {
  while (ge.chartCount > 0) grDeleteChartFromList(&ge, ge.chartCount - 1);
  while (count() > 0) removeFromGroup(&ge, ge.paintList, count() - 1);
  colormapInit(&ge);  // as a read document has it
  std::strcpy(st->scratch, "Sales");
  ASSERT_EQ(bgAddChart(&ge, st, nullptr), 1);
  st->scratch[0] = 0;
  Chart& c = ge.charts[0];
  const int32_t frame[4] = {1000, 1000, 4999, 3999};
  std::memcpy(c.frame, frame, sizeof frame);
  c.kind = unsigned(kind);
  c.majorVertGridShown = 1;
  c.threeD = threeD, c.rotation = 20, c.elevation = 15, c.depthPercent = 50;
  const bool allOfType = seriesCount > 0;
  if (!allOfType) seriesCount = kind == 1 ? 2 : 1;
  for (int series = 0; series < seriesCount; series++) {
    const int g = bgAddChartGroup(&ge, st, &c);
    c.groups[g].seriesType = unsigned(series == 0 || allOfType ? type : 0);
    c.groups[g].dataLabelKind = unsigned(labels);
    for (double v : {3.0, 7.0}) {
      ChartDatum* d = bgAddChartGroupData(&ge, &c, &c.groups[g]);
      d->y[0] = v + series, d->xCount = 1, d->x[0] = v - 2;
      if (type == 5) d->yCount = 2, d->y[1] = 1;
      if (type == 9) d->yCount = 3, d->y[1] = 2, d->y[2] = -2;
    }
  }
  gRedrawCharts(&ge);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(member(0)->chartRef, 1);
  EXPECT_EQ(ge.charts[0].needsRebuild, 0u);
  EXPECT_EQ(ge.charts[0].oldGroupCount, ge.charts[0].groupCount) << "the build saved its state";
  const thing* title = findChartElementThing(&ge, &ge.charts[0], 18, 0);
  ASSERT_NE(title, nullptr) << "found on the page at its old slot";
  EXPECT_TRUE(title->flags[2] & F2_ISA_TITLE);
  if (kind != 4 && kind != 6) {
    EXPECT_NE(findChartElementThing(&ge, &ge.charts[0], 12, 0), nullptr) << "the first series drawn";
  }
  const std::string first = writeDocument();
  ASSERT_NE(first.find("CHART \"Chart\""), std::string::npos) << first;

  std::string errors;
  ASSERT_EQ(readFresh(first, errors), 0) << errors;
  ASSERT_EQ(ge.chartCount, 1);
  ASSERT_EQ(count(), 1);
  ge.charts[0].needsRebuild = 1;
  gRedrawCharts(&ge);
  ASSERT_EQ(count(), 1) << "the rebuilt thing took the read one's place";
  EXPECT_EQ(member(0)->chartRef, 1);
  const std::string second = writeFresh();
  EXPECT_EQ(second, first);

  // Read again, the chart is the same record and rebuilds to the same drawing.
  ASSERT_EQ(readFresh(second, errors), 0) << errors;
  EXPECT_EQ(chartSection(writeFresh()), chartSection(first));
  gRedrawCharts(&ge);
  EXPECT_EQ(ge.charts[0].needsRebuild, 0u);
  ge.charts[0].needsRebuild = 1;
  gRedrawCharts(&ge);
  EXPECT_EQ(writeFresh(), first);
}

}  // namespace
