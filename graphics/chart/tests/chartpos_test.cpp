// The slots of a built chart's parts: the worked layouts of a flat cat-val chart, a
// val-strata chart numbering its series forwards, stacking in a 3-D cat-val chart,
// and the old slots kept across a kind change until the next saved state.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chart.h"

namespace {

struct Fixture {
  Chart chart;
  std::vector<ChartGroup> groups;
  std::vector<ChartOldGroup> old;
  Fixture(int kind, int threeD, std::vector<std::pair<int, int>> typeAndKey) {
    std::memset(static_cast<void*>(&chart), 0, sizeof chart);
    chart.kind = unsigned(kind);
    chart.threeD = threeD;
    chart.xAxisCount = chart.yAxisCount = chart.zAxisCount = 1;
    for (auto [type, key] : typeAndKey) {
      ChartGroup g{};
      g.seriesType = unsigned(type);
      g.stackKey = key;
      groups.push_back(g);
      old.push_back({0, 0, type, key, 0});
    }
    chart.groups = groups.data();
    chart.groupCount = int32_t(groups.size());
  }
};

TEST(ChartPos, FlatCatValChartSlotBySlot) {
  Fixture f(1, 0, {{0, 0}, {0, 0}, {0, 0}});
  Chart* c = &f.chart;
  struct Row {
    int code, index, slot;
  } rows[] = {
      {0, 0, 0},   {7, 0, 7},   {8, 0, 8},   {9, 0, 9},   {12, 0, 15}, {12, 1, 13}, {12, 2, 11},
      {11, 0, 14}, {11, 1, 12}, {11, 2, 10}, {13, 0, 18}, {13, 1, 17}, {13, 2, 16}, {14, 0, 19},
      {15, 0, 20}, {16, 0, 21}, {17, 0, 22}, {10, 0, 22}, {18, 0, 24}, {19, 0, 25}, {20, 0, 26},
      {21, 0, 27}, {22, 0, 28}, {40, 3, 40},
  };
  for (const Row& r : rows) EXPECT_EQ(ch_new_pos(nullptr, c, r.code, r.index), r.slot) << r.code << "/" << r.index;
  EXPECT_EQ(ch_new_size(nullptr, c), 29);
  // Slot 23 is left to no part: no code maps there.
  for (int code = 0; code <= 22; code++) {
    const int indices = code >= 11 && code <= 13 ? 3 : 1;  // three series, one axis a direction
    for (int i = 0; i < indices; i++) EXPECT_NE(ch_new_pos(nullptr, c, code, i), 23) << code;
  }
  EXPECT_EQ(ch_new_datagrp_pos(nullptr, c, 1), 13);
  EXPECT_EQ(ch_new_error_pos(nullptr, c), 28);
  EXPECT_EQ(ch_new_fg_border_pos(nullptr, c), 19);
}

TEST(ChartPos, StrataKindsNumberTheirSeriesForwards) {
  for (int kind : {8, 9}) {
    Fixture f(kind, 0, {{7, 0}, {7, 0}, {7, 0}});
    const int c = 3, g = 3;
    for (int i = 0; i < g; i++) {
      EXPECT_EQ(ch_new_pos(nullptr, &f.chart, 12, i), c + 2 * i + 8) << kind;
      EXPECT_EQ(ch_new_pos(nullptr, &f.chart, 13, i), c + 2 * g + 7 + i) << kind;
    }
  }
  // A flat strata chart numbers them backwards, a 3-D one forwards.
  Fixture flat(5, 0, {{7, 0}, {7, 0}});
  EXPECT_EQ(ch_new_pos(nullptr, &flat.chart, 12, 0), 3 + 4 + 6);
  Fixture deep(5, 1, {{7, 0}, {7, 0}});
  EXPECT_EQ(ch_new_pos(nullptr, &deep.chart, 12, 0), 3 + 8);
}

TEST(ChartPos, StacksInA3DCatValChart) {
  // Series 0 and 2 are stacked bars of key 1, series 1 a bar of key 0.
  Fixture f(1, 1, {{10, 1}, {2, 0}, {10, 1}});
  Chart* c = &f.chart;
  f.groups[0].built = 1;  // the marks the walk borrows come back as they were
  const int relative[] = {1, 2, 0};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(ch_get_new_relative_pos(nullptr, c, i), relative[i]) << i;
    EXPECT_EQ(ch_new_pos(nullptr, c, 12, i), 3 + 2 * relative[i] + 8) << i;
    EXPECT_EQ(ch_new_pos(nullptr, c, 11, i), 3 + 2 * relative[i] + 7) << i;
  }
  EXPECT_EQ(f.groups[0].built, 1u);
  EXPECT_EQ(f.groups[1].built, 0u);
  // The old walk over the saved series gives the same order.
  c->oldGroups = f.old.data();
  c->oldGroupCount = 3;
  c->oldKind = 1, c->oldThreeD = 1;
  c->oldXAxisCount = c->oldYAxisCount = c->oldZAxisCount = 1;
  for (int i = 0; i < 3; i++) EXPECT_EQ(ch_get_old_relative_pos(nullptr, c, i), relative[i]) << i;
  EXPECT_EQ(old_grp_is_stacked(nullptr, c, &f.old[0], 0, 1), 1);
  EXPECT_EQ(old_grp_is_stacked(nullptr, c, &f.old[0], 1, 1), 0);
  EXPECT_EQ(old_grp_is_stacked(nullptr, c, &f.old[1], 0, 0), 0) << "a plain bar stacks with nothing";
}

TEST(ChartPos, OldSlotsFollowTheOldKind) {
  Fixture f(9, 0, {{7, 0}, {7, 0}});
  Chart* c = &f.chart;
  c->oldKind = 9;
  c->oldXAxisCount = c->oldYAxisCount = c->oldZAxisCount = 1;
  c->oldGroupCount = 2;
  c->oldGroups = f.old.data();
  c->kind = 1;  // changed, not yet built
  EXPECT_EQ(ch_old_datagrp_pos(nullptr, c, 0), 3 + 8);
  EXPECT_EQ(ch_old_datagrp_pos(nullptr, c, 1), 3 + 10);
  EXPECT_EQ(ch_new_datagrp_pos(nullptr, c, 0), 3 + 4 + 6);
  // More axes now than then: the old slots keep the old counts.
  c->xAxisCount = 2;
  EXPECT_EQ(ch_old_title_pos(nullptr, c), 2 * 3 + 6 + 9);
  EXPECT_EQ(ch_new_title_pos(nullptr, c), 2 * 4 + 6 + 9);
  EXPECT_EQ(ch_new_pos(nullptr, c, 9, 0), 10);
}

}  // namespace
