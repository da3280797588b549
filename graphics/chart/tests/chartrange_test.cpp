// Axis ranges: value axes rounded to readable bounds, logarithmic axes refusing zero
// and negative data, stacks and percentage stacks, substitute and gap points, and
// the room a floating axis takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "chart.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvtaskmem.h"

namespace {

// A chart over storage of the test: one x and one y axis, automatic bounds, and
// series of first y values (NAN is a point without values).
class ChartRange : public ::testing::Test {
 protected:
  void SetUp() override {
    ge = grMainInit(72, 0, 1);
    initGE(ge, 1);
    std::memset(static_cast<void*>(&chart), 0, sizeof chart);
    chart.kind = 1;
    for (ChartAxis* a : {&x, &y}) {
      std::memset(static_cast<void*>(a), 0, sizeof *a);
      a->autoMin = a->autoMax = a->autoBase = 1;
    }
    x.scale = 0;
    y.scale = 1;
    chart.xAxes = &x;
    chart.yAxes = &y;
    chart.xAxisCount = chart.yAxisCount = 1;
  }
  void TearDown() override {
    grFreeGraphic(ge);
    EXPECT_EQ(KvTaskBlockCount(72), 0u);
  }
  ChartGroup& addSeries(int type, const std::vector<double>& values, int stackKey = 0) {
    ChartGroup g{};
    g.seriesType = unsigned(type);
    g.stackKey = stackKey;
    groups.push_back(g);
    data.emplace_back();
    for (double v : values) {
      ChartDatum d{};
      if (!std::isnan(v)) d.yCount = 1, d.y[0] = v;
      data.back().push_back(d);
    }
    for (size_t i = 0; i < groups.size(); i++) {
      groups[i].data = data[i].data();
      groups[i].dataCount = int32_t(data[i].size());
    }
    chart.groups = groups.data();
    chart.groupCount = int32_t(groups.size());
    return groups.back();
  }
  GE* ge = nullptr;
  Chart chart;
  ChartAxis x, y;
  std::vector<ChartGroup> groups;
  std::vector<std::vector<ChartDatum>> data;
};

TEST_F(ChartRange, ValueAxisRoundsToReadableBounds) {
  struct Case {
    std::vector<double> values;
    double min, max;
  } cases[] = {
      {{3, 7}, 2, 7},
      {{12.5, 87.3}, 10, 88},
      {{-5, 1234}, -10, 1234},
      {{-1234, 56}, -1240, 56},
      {{-27, -13}, -27, -10},
      {{57, 57}, 50, 60},
      {{50}, 0, 50},
      {{-57}, -60, 0},
      {{0.2, 0.7}, 0, 0.7},
      {{12345, 98765}, 11400, 98765},
      {{-100.5, -0.5}, -110, 0},
      {{1, 1001}, 0, 1001},
  };
  for (const Case& c : cases) {
    groups.clear(), data.clear();
    addSeries(0, c.values);
    EXPECT_EQ(valAxisMinMax(ge, &chart, 1, 0, &y), nullptr);
    EXPECT_DOUBLE_EQ(y.min, c.min) << c.values.front() << ".." << c.values.back();
    EXPECT_DOUBLE_EQ(y.max, c.max) << c.values.front() << ".." << c.values.back();
    EXPECT_DOUBLE_EQ(y.base, c.max < 0 ? c.max : c.min >= 0 ? c.min : 0);
  }
}

TEST_F(ChartRange, AllZerosGiveZeroToTenEvenWithFixedBounds) {
  addSeries(0, {0, 0, 0});
  y.autoMin = y.autoMax = 0;
  y.min = y.max = 0;
  valAxisMinMax(ge, &chart, 1, 0, &y);
  EXPECT_EQ(y.min, 0);
  EXPECT_EQ(y.max, 10);
}

TEST_F(ChartRange, FixedBoundsStayAndAxisWithoutDataFallsBack) {
  addSeries(0, {3, 7});
  y.autoMax = 0;
  y.max = 40;
  valAxisMinMax(ge, &chart, 1, 0, &y);
  EXPECT_EQ(y.min, 0);  // 3 padded by a hundredth of 3..40, step 5
  EXPECT_EQ(y.max, 40);
  groups.clear(), data.clear(), chart.groupCount = 0;
  y.autoMax = 1;
  valAxisMinMax(ge, &chart, 1, 0, &y);
  EXPECT_EQ(y.min, 0);
  EXPECT_EQ(y.max, 1);
}

TEST_F(ChartRange, LogarithmicAxisRefusesZeroAndNegativeData) {
  y.scale = 2;
  addSeries(0, {0.3, 0.7});
  EXPECT_EQ(logAxisMinMax(ge, &chart, 1, 0, &y), nullptr);
  EXPECT_DOUBLE_EQ(y.min, 0.1);
  EXPECT_DOUBLE_EQ(y.max, 0.7);

  struct Case {
    double low;
    const char* word;
  } cases[] = {{0, " Zero"}, {-4, " Negative"}};
  for (const Case& c : cases) {
    groups.clear(), data.clear();
    addSeries(0, {c.low, 5});
    y.scale = 2;
    char* message = logAxisMinMax(ge, &chart, 1, 0, &y);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message), std::string("Illegal\n") + c.word + "\n in\n LOGARITHMIC\n Chart\n");
    EXPECT_EQ(y.scale, 5u);  // ranged as a value axis meanwhile
    EXPECT_EQ(y.max, 5);
    gfree(ge, message);
  }
  // Legal data bring the logarithmic scale back.
  groups.clear(), data.clear();
  addSeries(0, {2, 50});
  EXPECT_EQ(logAxisMinMax(ge, &chart, 1, 0, &y), nullptr);
  EXPECT_EQ(y.scale, 2u);
  EXPECT_DOUBLE_EQ(y.min, 1.98);  // padded as scale 5 in the pass that restores it
  logAxisMinMax(ge, &chart, 1, 0, &y);
  EXPECT_EQ(y.min, 1);
}

TEST_F(ChartRange, StackedBarsPileUpAndCountTheStackOnce) {
  addSeries(10, {3, 7}, 1);
  addSeries(10, {4, -2}, 1);
  double lo, hi;
  ASSERT_TRUE(extractMinMaxFromGroup(ge, &chart, 1, 0, &lo, &hi));
  EXPECT_EQ(lo, -2);
  EXPECT_EQ(hi, 7);
  EXPECT_TRUE(groups[1].built);
  y.autoMin = y.autoMax = 1;
  y.min = 2139095039.0, y.max = -2139095039.0;
  for (auto& g : groups) g.built = 0;
  ASSERT_TRUE(setAxisMinMax(ge, &chart, &y, 1, 0));
  EXPECT_EQ(y.min, -2);
  EXPECT_EQ(y.max, 7);
}

TEST_F(ChartRange, PercentageStackSharesAndTotals) {
  chart.kind = 7;
  addSeries(18, {3, 7}, 1);
  addSeries(18, {1, -3}, 1);
  valAxisMinMax(ge, &chart, 1, 0, &y);
  EXPECT_EQ(y.min, -30);
  EXPECT_EQ(y.max, 100);
  for (const auto& points : data) {
    EXPECT_EQ(points[0].stackTotal, 4);
    EXPECT_EQ(points[1].stackTotal, 10);
  }
}

TEST_F(ChartRange, SubstitutePointCountsAsZeroAndGapIsIgnored) {
  ChartGroup& g = addSeries(0, {5, 8, 9});
  g.data[1].pointType = 1;
  valAxisMinMax(ge, &chart, 1, 0, &y);
  EXPECT_EQ(y.min, 0);
  EXPECT_EQ(y.max, 9);
  groups[0].data[1].pointType = 3;
  valAxisMinMax(ge, &chart, 1, 0, &y);
  EXPECT_EQ(y.min, 4);  // 5 padded by 0.04, floored, step 2
  // A null point follows the chart's null format.
  groups[0].data[1].pointType = 4;
  chart.nullFormat = 1;
  valAxisMinMax(ge, &chart, 1, 0, &y);
  EXPECT_EQ(y.min, 0);
}

TEST_F(ChartRange, WholePassKeepsLastMessageAndSetsRoomFlags) {
  x.labelCount = 4;
  x.position = 2;  // floating across the body
  x.titleMovesWithAxis = x.labelsMoveWithAxis = 1;
  y.scale = 2;
  addSeries(0, {0, 5});
  y.position = 0;
  char* message = adjustAxesMinMax(ge, &chart);
  ASSERT_NE(message, nullptr);
  gfree(ge, message);
  EXPECT_EQ(x.max, 3);
  EXPECT_EQ(y.scale, 5u);
  EXPECT_EQ(y.noRoom, 0u);  // fixed axes take room
  // The x axis crosses y at 0, the y minimum: it sits at the body's edge with no title
  // or labels of its own, so it takes no room; with a title it does.
  EXPECT_EQ(x.noRoom, 1u);
  char title[] = "Months";
  x.title = title;
  gfree(ge, adjustAxesMinMax(ge, &chart));
  EXPECT_EQ(x.noRoom, 0u);
  x.crossValue = 3;  // inside the body
  gfree(ge, adjustAxesMinMax(ge, &chart));
  EXPECT_EQ(x.noRoom, 1u);
  x.titleMovesWithAxis = 0;  // a title left behind needs its room
  gfree(ge, adjustAxesMinMax(ge, &chart));
  EXPECT_EQ(x.noRoom, 0u);
  x.hidden = 1;
  gfree(ge, adjustAxesMinMax(ge, &chart));
  EXPECT_EQ(x.noRoom, 1u);
}

TEST_F(ChartRange, XValuesSpreadAroundTheirFirst) {
  chart.kind = 2;
  x.scale = 1;
  ChartGroup& g = addSeries(5, {1, 1});
  g.data[0].xCount = 2, g.data[0].x[0] = 20, g.data[0].x[1] = 5;  // 15..25
  g.data[1].xCount = 1, g.data[1].x[0] = 60;
  double lo, hi;
  ASSERT_TRUE(extractMinMaxFromGroup(ge, &chart, 0, 0, &lo, &hi));
  EXPECT_EQ(lo, 15);
  EXPECT_EQ(hi, 60);
  EXPECT_FALSE(extractMinMaxFromGroup(ge, &chart, 0, 0, &lo, &hi));  // counted once per scan
  valAxisMinMax(ge, &chart, 0, 0, &x);
  EXPECT_EQ(x.min, 10);  // 15 padded to 14.55, step 5
  EXPECT_EQ(x.max, 60);
}

TEST_F(ChartRange, NumberFormatDefaultsOwnTheirWords) {
  NumberFormat f{};
  f.formatSubKind = 3;
  setNumberFormatDefaults(ge, &f);
  EXPECT_EQ(f.formatSubKind, 3);
  EXPECT_EQ(f.decimals, 2);
  EXPECT_EQ(f.valueA, 1);
  EXPECT_EQ(f.flagA, 1);
  EXPECT_EQ(f.thousandsSeparator, ',');
  EXPECT_EQ(f.decimalPoint, '.');
  EXPECT_STREQ(f.beforeNoonText, "AM");
  EXPECT_STREQ(f.afterNoonText, "PM");
  EXPECT_STREQ(f.trueText, "True");
  EXPECT_STREQ(f.falseText, "False");
  for (char* s : {f.beforeNoonText, f.afterNoonText, f.trueText, f.falseText}) gfree(ge, s);
}

}  // namespace
