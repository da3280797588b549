// The legend: nothing when hidden or without series, entries by rows and by columns,
// labels with descenders set lower, margins from the label spacing, sample kinds by
// series type, and the room a legend beside the plot takes or gives back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chartfixture.h"

namespace {

// Each test sets up charts through the fixture, builds them and inspects the legend thing found in
// slot 21, or the chart's plot edges where room is at stake. Legend settings go in before build,
// because the legend is made and laid out there. Inside a legend, member 2 holds the labels and
// the samples follow from member 3, one per series in series order, so entry k pairs label k with
// sample k.
constexpr int kLegend = 21;

class ChartLegendTest : public ChartDoc {
 protected:
  // The charts share one size and kind, so results from two of them can be compared directly. Zero
  // series is allowed and gives a chart with no groups.
  Chart& chartWith(int series, int type = 0) {
    Chart& c = addChart(6000, 4000);
    c.kind = 1;
    for (int i = 0; i < series; i++) addSeries(c, type, {1, 2, 3});
    return c;
  }
  static thing* sample(thing* legend, int k) { return member(legend, 3 + k); }
};

TEST_F(ChartLegendTest, NoLegendWhenHiddenOrWithoutSeries) {
  Chart& none = chartWith(0);
  EXPECT_EQ(slot(none, build(none), kLegend), nullptr);
  Chart& hidden = chartWith(2);
  hidden.legend.hidden = 1;
  EXPECT_EQ(slot(hidden, build(hidden), kLegend), nullptr);
  Chart& shown = chartWith(2);
  thing* legend = slot(shown, build(shown), kLegend);
  ASSERT_NE(legend, nullptr);
  // Three members come before the samples, so two series make five.
  EXPECT_EQ(memberCount(legend), 2 + 3);
  EXPECT_TRUE(legend->flags[2] & F2_ISA_LEGEND);
  EXPECT_EQ(memberCount(member(legend, 2)), 2) << "a label a series";
  EXPECT_EQ(boxText(member(member(legend, 2), 1)), "Series 2");
}

TEST_F(ChartLegendTest, EntriesFillRowsOrColumns) {
  // (column, row) of entries 0, 1, 2 with lineCount 2.
  struct Case {
    bool columnMajor;
    std::vector<std::pair<int, int>> cells;
  } cases[] = {
      {false, {{0, 0}, {1, 0}, {0, 1}}},
      {true, {{0, 0}, {0, 1}, {1, 0}}},
  };
  for (const Case& k : cases) {
    Chart& c = chartWith(3);
    // lineCount is the number of entries in a line, and columnMajor says which way a line runs.
    // With 2, entry 1 goes right of entry 0 by rows but below it by columns.
    c.legend.lineCount = 2, c.legend.columnMajor = k.columnMajor;
    thing* legend = slot(c, build(c), kLegend);
    ASSERT_NE(legend, nullptr);
    const Extent first = sample(legend, 0)->extent;
    for (int e = 0; e < 3; e++) {
      const Extent s = sample(legend, e)->extent;
      // This comparison alone would accept an entry left of the first where column 0 is expected,
      // so the equality check below closes that gap.
      EXPECT_EQ(s.left > first.left, k.cells[size_t(e)].first > 0) << e << "/" << k.columnMajor;
      EXPECT_EQ(s.top > first.top, k.cells[size_t(e)].second > 0) << e << "/" << k.columnMajor;
      if (k.cells[size_t(e)].first == 0) {
        EXPECT_EQ(s.left, first.left);
      }
      if (k.cells[size_t(e)].second == 0) {
        EXPECT_EQ(s.top, first.top);
      }
    }
  }
}

TEST_F(ChartLegendTest, LabelsWithDescendersSitLower) {
  Chart& c = chartWith(2);
  c.legend.lineCount = -1;  // one row
  std::strcpy(c.groups[0].name, "Sales");
  // The y gives this label a descender, which "Sales" lacks. Both share a row, so nothing but the
  // label offset can differ.
  std::strcpy(c.groups[1].name, "Salary");
  thing* legend = slot(c, build(c), kLegend);
  ASSERT_NE(legend, nullptr);
  const thing* labels = member(legend, 2);
  // Bottoms compared: a box with descenders is taller too.
  auto offset = [&](int k) { return member(labels, k)->extent.bottom - sample(legend, k)->extent.bottom; };
  EXPECT_EQ(offset(1) - offset(0), c.legend.labelAttr.w[TA_L_SPACE] / 4);
}

TEST_F(ChartLegendTest, AutomaticMarginsFollowTheLabelSpacing) {
  Chart& c = chartWith(1);
  c.legend.labelAttr.w[TA_L_SPACE] = 250;
  build(c);
  // A spacing of 250 gives 180 on every side.
  for (int32_t m : c.legend.margins) EXPECT_EQ(m, 180);
}

TEST_F(ChartLegendTest, SamplesByTypeAndSetting) {
  struct Case {
    int type, threeD, kind;
  } cases[] = {{0, 0, GROUP}, {2, 0, RECTANGLE}, {5, 0, ELLIPSE}, {13, 0, GROUP}, {0, 1, RECTANGLE}};
  for (const Case& k : cases) {
    Chart& c = chartWith(1, k.type);
    c.threeD = k.threeD;
    // Set on the series before the build, so a sample that took over the series' attributes
    // unchanged would show the 2.
    c.groups[0].dataAttr.w[TA_SHADOW_TYPE] = 2;
    thing* legend = slot(c, build(c), kLegend);
    ASSERT_NE(legend, nullptr) << k.type;
    const thing* s = sample(legend, 0);
    EXPECT_EQ(s->kind, k.kind) << k.type << "/" << k.threeD;
    EXPECT_EQ(s->attr.w[TA_SHADOW_TYPE], 0) << "no sample carries a shadow";
    EXPECT_EQ(c.groups[0].dataAttr.w[TA_SHADOW_TYPE], 2) << "the series keeps its own";
    const int32_t v = c.legend.labelAttr.w[TA_L_SPACE];
    if (k.type != 13) {  // a high-low mark is narrower
      EXPECT_EQ(s->extent.right - s->extent.left, v) << k.type;
    }
  }
}

TEST_F(ChartLegendTest, SampleMembersTakeTheGroupsAttributesAgain) {
  struct Case {
    int type, members;
  } cases[] = {{0, 2}, {13, 3}, {9, 4}};
  for (const Case& k : cases) {
    Chart& c = chartWith(1, k.type);
    thing* legend = slot(c, build(c), kLegend);
    thing* s = sample(legend, 0);
    ASSERT_EQ(memberCount(s), k.members) << k.type;
    // Written to the group alone; the members see the values once resetLegAttr hands them down.
    // Thickness 25 differs from the 0 and 1 expected below, so a plain copy would fail.
    s->attr.w[TA_LINE_FG] = 9, s->attr.w[TA_MARKER] = 3, s->attr.w[TA_THICKNESS] = 25;
    resetLegAttr(ge, &c, k.type, s);
    for (int i = 0; i < k.members; i++) EXPECT_EQ(member(s, i)->attr.w[TA_LINE_FG], 9) << k.type << "/" << i;
    if (k.type == 0) {
      EXPECT_EQ(member(s, 0)->attr.w[TA_MARKER], 0) << "the line without its marker";
      EXPECT_EQ(member(s, 1)->attr.w[TA_THICKNESS], 0) << "the marker without its line";
      EXPECT_EQ(member(s, 1)->attr.w[TA_MARKER], 3);
    } else {
      EXPECT_EQ(member(s, 0)->attr.w[TA_THICKNESS], 1) << "plain marks";
    }
    if (k.type == 9) {
      EXPECT_EQ(member(s, 3)->attr.w[TA_FILL_PAT], 1000) << "the box stays solid";
    }
  }
}

TEST_F(ChartLegendTest, ALegendBesideThePlotTakesItsRoomUnlessNoneIsLeft) {
  Chart& bare = chartWith(1);
  bare.legend.hidden = 1;
  build(bare);
  // The plot's left edge without a legend is the baseline for the same-sized chart below.
  const int32_t left = bare.inner[0];
  Chart& c = chartWith(1);
  c.legend.horzAlign = 0, c.legend.vertAlign = 1;
  thing* legend = slot(c, build(c), kLegend);
  ASSERT_NE(legend, nullptr);
  // The plot starts further right by the legend's width plus one margin.
  EXPECT_EQ(c.inner[0], left + (legend->bounds.right - legend->bounds.left) + c.legend.margins[2]);
  EXPECT_EQ(c.legend.reserveWidth, 1u);
  // A legend wider than the plot gives the room back and stops asking for it.
  Chart& narrow = chartWith(12);
  // Twelve entries forced into one row make the legend too wide for the plot.
  narrow.legend.horzAlign = 0, narrow.legend.lineCount = -1;
  build(narrow);
  EXPECT_EQ(narrow.legend.reserveWidth, 0u);
  // The plot must still have a positive width after the room is returned.
  EXPECT_LT(narrow.inner[0], narrow.inner[2]);
}

}  // namespace
