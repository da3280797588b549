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
  void roundTrip(int kind, int type, int labels);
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

void ChartRoundTrip::roundTrip(int kind, int type, int labels) {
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
  for (int series = 0; series < (kind == 1 ? 2 : 1); series++) {
    const int g = bgAddChartGroup(&ge, st, &c);
    c.groups[g].seriesType = unsigned(series == 0 ? type : 0);
    c.groups[g].dataLabelKind = unsigned(labels);
    for (double v : {3.0, 7.0}) bgAddChartGroupData(&ge, &c, &c.groups[g])->y[0] = v;
  }
  gRedrawCharts(&ge);
  ASSERT_EQ(count(), 1);
  EXPECT_EQ(member(0)->chartRef, 1);
  EXPECT_EQ(ge.charts[0].needsRebuild, 0u);
  EXPECT_EQ(ge.charts[0].oldGroupCount, ge.charts[0].groupCount) << "the build saved its state";
  const thing* title = findChartElementThing(&ge, &ge.charts[0], 18, 0);
  ASSERT_NE(title, nullptr) << "found on the page at its old slot";
  EXPECT_TRUE(title->flags[2] & F2_ISA_TITLE);
  if (kind == 1) {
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
