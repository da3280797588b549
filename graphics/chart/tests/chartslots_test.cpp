// Ticks of category, pure category, strata, histogram and logarithmic axes: where
// their ticks and labels fall on a backbone, reversed and filtered slots, bars as
// wide as their share, and decades with their digits.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "chartfixture.h"
#include "chartthings.h"

namespace {

class ChartSlots : public ChartDoc {
 protected:
  void SetUp() override {
    ChartDoc::SetUp();
    chart = &addChart(4000, 3000);
    chart->kind = 1;
  }
  void TearDown() override {
    for (thing* t : made) disposeThing(ge, t, 1);
    ChartDoc::TearDown();
  }
  ChartAxis& axis() { return chart->xAxes[0]; }
  struct Built {
    thing* ticks = nullptr;
    thing* labels = nullptr;
  };
  Built run(TickBuilder builder, Point from, Point to) {
    const Point p[2] = {from, to};
    made.push_back(chartthings::pathThing(ge, LINE, ge->curAttr, p, 2));
    Built b;
    builder(ge, chart, &axis(), 0, made.back(), &b.ticks, &b.labels);
    made.push_back(b.ticks);
    made.push_back(b.labels);
    return b;
  }
  // The tick positions along y (vertical) or x, of ticks of that outward length.
  static std::vector<int32_t> ticksAt(const thing* ticks, bool vertical, int32_t length) {
    std::vector<int32_t> out;
    for (int i = 0; i < memberCount(ticks); i++) {
      const path& p = member(ticks, i)->paths[0];
      const int32_t l = vertical ? std::abs(p.pts[1].x - p.pts[0].x) : std::abs(p.pts[1].y - p.pts[0].y);
      if (l == length) out.push_back(vertical ? p.pts[0].y : p.pts[0].x);
    }
    return out;
  }
  // Label texts with the middle of each box along the axis.
  static std::vector<std::pair<std::string, int32_t>> labelsAt(const thing* labels, bool vertical) {
    std::vector<std::pair<std::string, int32_t>> out;
    for (int i = 0; i < memberCount(labels); i++)
      if (const thing* t = member(labels, i))
        out.emplace_back(boxText(t), vertical ? (t->extent.top + t->extent.bottom) / 2
                                              : (t->extent.left + t->extent.right) / 2);
    return out;
  }
  Chart* chart = nullptr;
  std::vector<thing*> made;
};

using Labels = std::vector<std::pair<std::string, int32_t>>;
using Ticks = std::vector<int32_t>;

TEST_F(ChartSlots, CategoryLabelsSitBetweenTheTicks) {
  addSeries(*chart, 2, {1, 2, 3, 4});
  setLabels(axis(), {"A", "B", "C", "D"});
  const Built b = run(v_cat_tiks, {1000, 3000}, {1000, 1000});
  EXPECT_EQ(axis().majorCount, 4);
  EXPECT_EQ(axis().majorSpacing, 500);
  EXPECT_EQ(ticksAt(b.ticks, true, 50), (Ticks{3000, 2500, 2000, 1500, 1000}));
  EXPECT_EQ(ticksAt(b.ticks, true, 20), (Ticks{2750, 2250, 1750, 1250}));
  EXPECT_EQ(labelsAt(b.labels, true), (Labels{{"A", 2750}, {"B", 2250}, {"C", 1750}, {"D", 1250}}));
  // Reversed: the slot nearest the start shows the last label.
  axis().reversed = 1;
  EXPECT_EQ(labelsAt(run(h_cat_tiks, {1000, 3000}, {3000, 3000}).labels, false),
            (Labels{{"D", 1250}, {"C", 1750}, {"B", 2250}, {"A", 2750}}));
  // Without minor ticks there are no labels.
  axis().reversed = 0, axis().minorTickStyle = 0;
  const Built plain = run(v_cat_tiks, {1000, 3000}, {1000, 1000});
  EXPECT_EQ(plain.labels, nullptr);
  EXPECT_EQ(memberCount(plain.ticks), 5);
}

TEST_F(ChartSlots, AFilteredSlotHasNoTickAndItsNeighbourTakesItsRoom) {
  addSeries(*chart, 2, {1, 2, 3});
  setLabels(axis(), {"Alpha beta gamma delta", "B", "C"});
  axis().labelFilter = 1;
  axis().labelFlags = static_cast<int32_t*>(gloc(ge, 3 * sizeof(int32_t)));
  axis().labelFlags[0] = 1, axis().labelFlags[1] = 0, axis().labelFlags[2] = 1;
  axis().labelAlign = 0;
  const Built b = run(h_cat_tiks, {1000, 3000}, {1600, 3000});  // slots of 200 mils
  EXPECT_EQ(ticksAt(b.ticks, false, 50), (Ticks{1000, 1400, 1600}));
  const Labels at = labelsAt(b.labels, false);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[1].first, "C");
  auto height = [](const thing* t) { return t->extent.bottom - t->extent.top; };
  const int32_t wide = height(member(b.labels, 0));
  // Shown, slot 1 keeps its room: the first label wraps within its own slot.
  axis().labelFlags[1] = 1;
  const Built shown = run(h_cat_tiks, {1000, 3000}, {1600, 3000});
  EXPECT_EQ(ticksAt(shown.ticks, false, 50), (Ticks{1000, 1200, 1400, 1600}));
  EXPECT_GT(height(member(shown.labels, 0)), wide) << "more lines in less room";
}

TEST_F(ChartSlots, PureCategoryAndStrataLabelsSitOnTheTicks) {
  addSeries(*chart, 0, {1, 2, 3, 4});
  setLabels(axis(), {"A", "B", "C", "D"});
  const Built v = run(v_pure_cat_tiks, {1000, 3000}, {1000, 1000});
  EXPECT_EQ(axis().majorCount, 3);
  EXPECT_EQ(axis().majorSpacing, 666);
  EXPECT_EQ(labelsAt(v.labels, true), (Labels{{"A", 3000}, {"B", 2334}, {"C", 1668}, {"D", 1002}}));
  const Built h = run(h_pure_cat_tiks, {1000, 3000}, {3000, 3000});
  EXPECT_NEAR(axis().majorSpacing, 2000.0 / 3, 1e-9);
  EXPECT_EQ(labelsAt(h.labels, false), (Labels{{"A", 1000}, {"B", 1666}, {"C", 2333}, {"D", 3000}}));
  EXPECT_EQ(ticksAt(h.ticks, false, 50), (Ticks{1000, 1666, 2333, 3000, 3000})) << "with the closing tick";
  // Horizontal strata: n intervals of (span + 1) / (n - 1), no closing tick.
  const Built s = run(h_str_tiks, {1000, 3000}, {3000, 3000});
  EXPECT_EQ(axis().majorCount, 4);
  EXPECT_NEAR(axis().majorSpacing, 2001.0 / 3, 1e-9);
  EXPECT_EQ(ticksAt(s.ticks, false, 50), (Ticks{1000, 1667, 2334, 3001}));
}

TEST_F(ChartSlots, HistogramBarsTakeTheirShareOfTheAxis) {
  chart->kind = 3;
  chart->barGap = 25;
  for (double v : {1.0, 2.0, 1.0}) addSeries(*chart, 2, {5}, {v});
  setLabels(axis(), {"low", "mid", "high"});
  const Built b = run(h_hst_tiks, {1000, 3000}, {4500, 3000});  // 3500 mils
  const double bars = 300.0 * 3500 / 350, gap = 25.0 * 3500 / 350;  // 3000 and 250
  const double w = bars / 4;
  EXPECT_EQ(ticksAt(b.ticks, false, 50),
            (Ticks{int32_t(1000 + gap), int32_t(1000 + gap + w), int32_t(1000 + gap + 3 * w),
                   int32_t(1000 + gap + 4 * w)}));
  const Labels at = labelsAt(b.labels, false);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[0].second, 1000 + gap + w / 2, 1);
  EXPECT_NEAR(at[1].second, 1000 + gap + 2 * w, 1) << "the middle bar is twice as wide";
  EXPECT_NEAR(at[2].second, 1000 + gap + 3.5 * w, 1);
  // No series: nothing at all.
  chart->groupCount = 0;
  const Built none = run(h_hst_tiks, {1000, 3000}, {4500, 3000});
  EXPECT_EQ(none.ticks, nullptr);
  chart->groupCount = 3;
}

TEST_F(ChartSlots, LogarithmicAxesTickDecadesAndDigits) {
  ChartAxis& y = chart->yAxes[0];
  y.scale = 2;
  auto logRun = [&](double min, double max) {
    y.min = min, y.max = max;
    const Point p[2] = {{1000, 3999}, {1000, 1000}};  // 3000 mils
    made.push_back(chartthings::pathThing(ge, LINE, ge->curAttr, p, 2));
    Built b;
    v_log_tiks(ge, chart, &y, 0, made.back(), &b.ticks, &b.labels);
    made.push_back(b.ticks);
    made.push_back(b.labels);
    return b;
  };
  y.autoMin = y.autoMax = 0;
  const Built b = logRun(3, 500);
  EXPECT_EQ(y.min, 1);
  EXPECT_EQ(y.max, 1000);
  EXPECT_TRUE(y.autoMin && y.autoMax);
  EXPECT_EQ(y.majorCount, 3);
  EXPECT_EQ(y.majorSpacing, 1000);
  EXPECT_EQ(labelsAt(b.labels, true), (Labels{{"1", 3999}, {"10", 2999}, {"100", 1999}, {"1000", 1000}}));
  const Ticks minors = ticksAt(b.ticks, true, 20);
  // Digits 1 to 9 in each decade, the first decade's 1 a mil below the bottom.
  ASSERT_EQ(minors.size(), 26u);
  EXPECT_EQ(minors[0], int32_t(3999 + 1 - std::log10(2.0) * 1000)) << "the 2 of the first decade";
  EXPECT_EQ(minors[8 + 8], int32_t(3999 + 1 - (1 + std::log10(9.0)) * 1000)) << "the 90";
  // A fixed count of two decades: half the backbone each, a minor tick closing the top.
  y.autoMajor = 0, y.majorCount = 2;
  const Built two = logRun(1, 1000);
  EXPECT_EQ(y.majorCount, 2);
  EXPECT_EQ(labelsAt(two.labels, true), (Labels{{"1", 3999}, {"10", 2499}, {"1000", 1000}}));
  EXPECT_EQ(ticksAt(two.ticks, true, 20).back(), 1000);
  // Reversed: the top end shows the minimum.
  y.autoMajor = 1, y.reversed = 1;
  EXPECT_EQ(labelsAt(logRun(1, 100).labels, true), (Labels{{"1", 1000}, {"10", 2500}, {"100", 3999}}));
  // Without major ticks: minor ticks only.
  y.reversed = 0, y.majorTickStyle = 0;
  const Built bare = logRun(1, 100);
  EXPECT_EQ(bare.labels, nullptr);
  EXPECT_EQ(ticksAt(bare.ticks, true, 20).size(), 17u);
  EXPECT_TRUE(ticksAt(bare.ticks, true, 50).empty());
}

}  // namespace
