// Axis values to page positions, extents to lengths, histogram bars and the body and
// inner area shrunk for labels and titles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "chart.h"

namespace {

// Body 100..1100 across and 200..700 down; one axis per dimension.
struct CoordChart {
  CoordChart() {
    std::memset(static_cast<void*>(&chart), 0, sizeof chart);
    std::memset(static_cast<void*>(axes), 0, sizeof axes);
    chart.kind = 1;
    const int32_t body[4] = {100, 200, 1100, 700};
    std::memcpy(chart.body, body, sizeof body);
    chart.xAxes = &axes[0], chart.yAxes = &axes[1], chart.zAxes = &axes[2];
    chart.xAxisCount = chart.yAxisCount = chart.zAxisCount = 1;
    axes[1].scale = axes[2].scale = 1;
    axes[1].max = axes[2].max = 100;
  }
  int32_t at(int dimension, double v, int flag = 0) { return ch_get_coord(nullptr, &chart, dimension, 0, flag, v); }
  Chart chart;
  ChartAxis axes[3];
};

TEST(ChartCoord, ValuesMapIntoTheBody) {
  CoordChart c;
  ChartAxis& y = c.axes[1];
  EXPECT_EQ(c.at(1, 50), 449);
  EXPECT_EQ(c.at(1, 100), 200);  // 199 clamped
  EXPECT_EQ(c.at(1, 0), 700);
  EXPECT_EQ(c.at(1, 150), 200);  // outside the range: the body edge
  EXPECT_EQ(c.at(1, -1e12), 700);  // beyond 32 bits: still the nearer edge
  EXPECT_EQ(c.at(1, 1e12), 200);
  y.reversed = 1;
  EXPECT_EQ(c.at(1, 50), 450);
  y.reversed = 0;
  y.max = y.min = 5;  // no extent: position 0, clamped
  EXPECT_EQ(c.at(1, 5), 200);

  ChartAxis& x = c.axes[0];
  x.majorSpacing = 100;
  EXPECT_EQ(c.at(0, 0, 0), 150);
  EXPECT_EQ(c.at(0, 0, 1), 100);
  // Across the page in a horizontal chart the y axis grows rightwards.
  c.chart.horizontal = 1;
  y.max = 100, y.min = 0;
  EXPECT_EQ(c.at(1, 50), 600);
}

// The inline mapping the series builders call for every point takes the flat value and
// category axes itself and hands the rest on: over every kind of axis, direction and
// awkward value it gives the general mapping's pixel, and 0 for an axis the chart lacks.
TEST(ChartCoord, InlineMappingMatchesTheGeneralOne) {
  CoordChart c;
  const double values[] = {-1e12, -3.5, 0, 0.49999999999999994, 1, 7.25, 33.333333333333336, 50, 99.99999999999999,
                           100, 150, 1e12, std::numeric_limits<double>::infinity(), std::nan("")};
  struct Range {
    double min, max;
  };
  const Range ranges[] = {{0, 100}, {-7, 3}, {0.1, 0.7}, {5, 5}, {12345, 98765}};
  for (const int dimension : {0, 1, 2})
    for (const unsigned scale : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u})
      for (const unsigned flags : {0u, 1u, 2u, 3u, 4u}) {  // reversed, horizontal, 3-D
        ChartAxis& a = c.axes[dimension];
        a.scale = scale, a.reversed = flags & 1;
        c.chart.horizontal = (flags >> 1) & 1, c.chart.threeD = flags >> 2;
        a.majorSpacing = 12.5, a.majorCount = 8, c.chart.bodyDepth = 400;
        for (const Range& r : ranges) {
          a.min = r.min, a.max = r.max;
          for (const double v : values)
            for (const int flag : {0, 1}) {
              SCOPED_TRACE(testing::Message() << "dimension " << dimension << " scale " << scale << " flags " << flags
                                              << " range " << r.min << ".." << r.max << " value " << v << " flag " << flag);
              ASSERT_EQ(ch_get_coord(nullptr, &c.chart, dimension, 0, flag, v),
                        ch_get_coord_other(nullptr, &c.chart, dimension, 0, flag, v));
            }
        }
      }
  for (const int missing : {-1, 1, 1 << 30}) EXPECT_EQ(ch_get_coord(nullptr, &c.chart, 1, missing, 0, 50), 0);
  c.chart.yAxes = nullptr;
  EXPECT_EQ(ch_get_coord(nullptr, &c.chart, 1, 0, 0, 50), 0);
}

TEST(ChartCoord, LogAxisAndNonPositiveValues) {
  CoordChart c;
  ChartAxis& y = c.axes[1];
  y.scale = 2, y.min = 1, y.max = 1000;
  EXPECT_EQ(c.at(1, 10), 533);
  EXPECT_EQ(c.at(1, 0), 700);  // where the values start
  EXPECT_EQ(c.at(1, -3), 700);
  y.min = 0;
  EXPECT_EQ(c.at(1, 10), 700);
}

TEST(ChartCoord, ThreeDCategoriesAndDepth) {
  CoordChart c;
  c.chart.threeD = 1;
  int32_t body[4] = {0, 0, 1000, 700};
  std::memcpy(c.chart.body, body, sizeof body);
  ChartAxis& x = c.axes[0];
  x.majorCount = 4;  // 1001 mils in four slots
  EXPECT_EQ(c.at(0, 0, 0), 125);
  EXPECT_EQ(c.at(0, 1, 1), 250);
  x.scale = 4;  // strata: values on the ticks, three intervals
  EXPECT_EQ(c.at(0, 1), 333);
  x.scale = 6, x.reversed = 1;  // reversed, a cent-val category axis maps like strata
  EXPECT_EQ(c.at(0, 1), 666);
  c.chart.bodyDepth = 400;
  EXPECT_EQ(c.at(2, 0), 400);
  EXPECT_EQ(c.at(2, 100), 0);
}

TEST(ChartCoord, SizesAlongAnAxis) {
  CoordChart c;
  int32_t size = -1;
  EXPECT_EQ(getSizeFromAxisVal(nullptr, &c.chart, 1, 0, 10, &size, -1), 50);  // 10 of 100 over 501 mils
  EXPECT_EQ(size, 50);
  c.axes[0].majorSpacing = 100;
  EXPECT_EQ(getSizeFromAxisVal(nullptr, &c.chart, 0, 0, 1, &size, -1), 150);
  c.axes[0].scale = 3;
  size = -1;
  EXPECT_EQ(getSizeFromAxisVal(nullptr, &c.chart, 0, 0, 1, &size, -1), 3);
  EXPECT_EQ(size, -1);  // nothing stored
  c.axes[1].max = 0;
  EXPECT_EQ(getSizeFromAxisVal(nullptr, &c.chart, 1, 0, 10, &size, -1), 0);  // no extent
}

struct HistoChart : CoordChart {
  explicit HistoChart(const std::vector<double>& weights) {
    axes[0].scale = 3;
    chart.barGap = 25;
    points.resize(weights.size());
    groups.resize(weights.size());
    for (size_t i = 0; i < weights.size(); i++) {
      points[i].xCount = 1, points[i].x[0] = weights[i];
      groups[i].seriesType = 2, groups[i].data = &points[i], groups[i].dataCount = 1;
    }
    chart.groups = groups.data();
    chart.groupCount = int32_t(groups.size());
  }
  std::pair<int32_t, int32_t> bar(int i) {
    int32_t at, width;
    ch_get_histo_info(nullptr, &chart, i, &at, &width);
    return {at, width};
  }
  std::vector<ChartDatum> points;
  std::vector<ChartGroup> groups;
};

TEST(ChartCoord, HistogramBars) {
  HistoChart h({1, 2, -1});
  using P = std::pair<int32_t, int32_t>;
  EXPECT_EQ(h.bar(0), P(171, 214));
  EXPECT_EQ(h.bar(1), P(385, 429));
  EXPECT_EQ(h.bar(2), P(814, 214));
  EXPECT_EQ(h.bar(3), P(1028, 0));  // where a next bar would start

  // A bar of weight 0 keeps its index standing up, and takes none lying down.
  HistoChart zero({1, 0, 1});
  EXPECT_EQ(zero.bar(0), P(200, 400));
  EXPECT_EQ(zero.bar(1), P(600, 0));
  EXPECT_EQ(zero.bar(2), P(600, 400));
  zero.chart.horizontal = 1;
  EXPECT_EQ(zero.bar(1).second, zero.bar(0).second);
  EXPECT_EQ(zero.bar(1).first, zero.bar(0).first - zero.bar(0).second);

  zero.axes[0].scale = 0;  // not a histogram axis: the whole span
  zero.chart.horizontal = 0;
  EXPECT_EQ(zero.bar(1), P(100, 1001));
}

TEST(ChartCoord, BodyGivesRoomToLabels) {
  CoordChart c;
  c.axes[0].labelHeight = 60;
  c.axes[1].labelWidth = 80;
  adjustBodyWidth(nullptr, &c.chart);
  adjustBodyHeight(nullptr, &c.chart);
  EXPECT_EQ(c.chart.body[0], 180);
  EXPECT_EQ(c.chart.body[3], 640);
  c.axes[1].position = 1;  // a secondary axis from the other side
  c.axes[0].position = 1;
  adjustBodyWidth(nullptr, &c.chart);
  adjustBodyHeight(nullptr, &c.chart);
  EXPECT_EQ(c.chart.body[2], 1020);
  EXPECT_EQ(c.chart.body[1], 260);
  // Seen from its left, a 3-D chart swaps the sides and puts the depth labels left.
  CoordChart d;
  d.chart.threeD = 1, d.chart.rotation = 30;
  d.axes[1].labelWidth = 80, d.axes[2].labelWidth = 40;
  adjustBodyWidth(nullptr, &d.chart);
  EXPECT_EQ(d.chart.body[0], 140);
  EXPECT_EQ(d.chart.body[2], 1020);
  d.axes[1].noRoom = d.axes[2].noRoom = 1;
  d.chart.kind = 0;
  adjustBodyWidth(nullptr, &d.chart);
  EXPECT_EQ(d.chart.body[0], 140);
}

TEST(ChartCoord, TitlesTakeRoomFromTheInnerArea) {
  char title[] = "Sales", subtitle[] = "by month", footer[] = "source";
  struct Case {
    int32_t innerBottom;
    bool withSubtitle;
    int32_t top;
  } cases[] = {
      {5000, false, 1000 + 300 + 100},
      {1250, false, 1000 + 100},  // the 300 would meet the bottom: only the 100
      {5000, true, 1000 + 300 + 150 + 50},
  };
  for (const Case& k : cases) {
    CoordChart c;
    c.chart.inner[1] = 1000, c.chart.inner[3] = k.innerBottom;
    c.chart.title = title, c.chart.titleRoom = 1;
    c.chart.titleAttr.w[TA_SIZE] = 144000;
    if (k.withSubtitle) {
      c.chart.subtitle = subtitle, c.chart.subtitleRoom = 1;
      c.chart.subtitleAttr.w[TA_SIZE] = 72000;
    }
    adjustHeightForTitles(nullptr, &c.chart);
    EXPECT_EQ(c.chart.inner[1], k.top) << k.innerBottom;
  }
  CoordChart c;
  c.chart.inner[1] = 1000, c.chart.inner[3] = 5000;
  c.chart.footer = footer, c.chart.footerRoom = 1;
  c.chart.footerAttr.w[TA_SIZE] = 144000;
  adjustHeightForTitles(nullptr, &c.chart);
  EXPECT_EQ(c.chart.inner[3], 4600);
  c.chart.title = title;  // without titleRoom the title takes nothing
  adjustHeightForTitles(nullptr, &c.chart);
  EXPECT_EQ(c.chart.inner[1], 1000);
}

}  // namespace
