// The chart list and the chart lookups: deleting a chart renumbers the chart things
// after it, names of series and axes, the chart scale, text size steps and the series
// types of chart kinds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "chart.h"
#include "gedoc.h"
#include "geshell.h"
#include "kvtaskmem.h"

namespace {

// Covers the chart list on a live engine and the lookups on charts made by hand. The fixture opens
// an engine for task 71, appends zeroed charts to its list, and ties each to a thing through
// chartRef, which counts from 1 while list positions count from 0. The lookup tests need no
// engine: they pass null and point a stack Chart at local arrays. Where a test allocates from the
// engine for a chart outside the list, it frees that memory itself, since teardown expects no
// block to remain.
class ChartList : public ::testing::Test {
 protected:
  void SetUp() override {
    ge = grMainInit(71, 0, 1);
    initGE(ge, 1);
  }
  void TearDown() override {
    grFreeGraphic(ge);
    // The number must match the task given to grMainInit, or the count would look at another
    // task's blocks.
    EXPECT_EQ(KvTaskBlockCount(71), 0u);
  }
  // A chart named by its number, shown by a thing on the current page (or by none).
  thing* addChart(int number, bool shown = true) {
    // Growing may move the array, so a Chart reference taken before this call must not be used
    // after it.
    auto* grown = static_cast<Chart*>(regloc(ge, ge->charts, sizeof(Chart) * size_t(ge->chartCount + 1)));
    ge->charts = grown;
    Chart& c = ge->charts[ge->chartCount++];
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    std::snprintf(c.name, sizeof c.name, "Chart%d", number);
    thing* t = makeThing(ge, GROUP, nullptr);
    // The count has already been raised, so the first chart gets reference 1, not 0.
    t->chartRef = ge->chartCount;
    if (shown) tAddToPaintList(ge, t, -1, 0);
    return t;
  }
  GE* ge = nullptr;
};

}  // namespace

TEST_F(ChartList, DeletingTheFirstOfThreeRenumbersTheOthersThings) {
  addChart(1);
  thing* second = addChart(2);
  // The third is shown by a chart placeholder holding its chart group.
  thing* third = addChart(3, false);
  thing* placeholder = makeThing(ge, TEMPLATE, nullptr);
  auto* td = static_cast<TemplateData*>(placeholder->data);
  td->placeholderKind = 4;
  // The placeholder and the group inside it both refer to chart 3, and both references have to
  // move when the list shrinks.
  td->part = third;
  placeholder->chartRef = 3;
  tAddToPaintList(ge, placeholder, -1, 0);
  // Position 0 is the chart with reference 1. The later ones slide down a place, so references 2
  // and 3 become 1 and 2.
  grDeleteChartFromList(ge, 0);
  ASSERT_EQ(ge->chartCount, 2);
  EXPECT_STREQ(ge->charts[0].name, "Chart2");
  EXPECT_STREQ(ge->charts[1].name, "Chart3");
  EXPECT_EQ(second->chartRef, 1);
  EXPECT_EQ(placeholder->chartRef, 2);
  EXPECT_EQ(third->chartRef, 2) << "the placeholder's content follows it";
  // Starts at a value no lookup here returns, so the checks prove that page is written on success
  // and on failure.
  int page = 7;
  // Position 1 means reference 2. The placeholder is returned, not the group it holds, though both
  // carry that reference.
  EXPECT_EQ(findChartObject(ge, 1, &page), placeholder);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(findChartObject(ge, 2, &page), nullptr);
  EXPECT_EQ(page, -1);
  // Positions outside the list name no chart.
  grDeleteChartFromList(ge, 2);
  grDeleteChartFromList(ge, -1);
  EXPECT_EQ(ge->chartCount, 2);
  grDeleteChartFromList(ge, 1);
  grDeleteChartFromList(ge, 0);
  EXPECT_EQ(ge->chartCount, 0);
  // Removing the last chart also clears the array pointer, so an empty list is null.
  EXPECT_EQ(ge->charts, nullptr);
}

TEST(ChartLookups, AxesAndSeriesByName) {
  Chart c{};
  c.xAxisCount = 2, c.yAxisCount = 1;
  ChartGroup groups[2]{};
  std::strcpy(groups[0].name, "Sales");
  std::strcpy(groups[1].name, "Costs");
  c.groups = groups;
  c.groupCount = 2;
  // A result of 0 means found, with direction 0 for x and 1 for y. A space before the number is
  // accepted and "xa" reads as axis 0, but a bare "axis x" fails, as do a negative index, one past
  // the count and a direction without axes.
  struct Case {
    const char* name;
    int result, direction, axis;
  } cases[] = {{"axis y1", 1, -1, -1}, {"axis y0", 0, 1, 0}, {"axis x", 1, -1, -1}, {"axis x 1", 0, 0, 1},
               {"axis x-1", 1, -1, -1}, {"axis xa", 0, 0, 0}, {"axis z0", 1, -1, -1}, {"axis w0", 1, -1, -1},
               {"Axis y0", 1, -1, -1}, {nullptr, 1, -1, -1}};
  for (const Case& k : cases) {
    int direction = -1, axis = -1;
    EXPECT_EQ(getAxisIndex(nullptr, &c, k.name, &direction, &axis), k.result) << (k.name ? k.name : "null");
    EXPECT_EQ(direction, k.direction) << (k.name ? k.name : "null");
    EXPECT_EQ(axis, k.axis) << (k.name ? k.name : "null");
  }
  int series = -1;
  EXPECT_EQ(getGroupIndex(nullptr, &c, "Costs", &series), 0);
  EXPECT_EQ(series, 1);
  EXPECT_EQ(getGroupIndex(nullptr, &c, "costs", &series), 1) << "names match exactly";
  EXPECT_EQ(getGroupIndex(nullptr, &c, "", &series), 1);
  // The failed lookups leave the 1 found for "Costs" in place.
  EXPECT_EQ(series, 1);
}

TEST(ChartLookups, ScaleTextSizesAndSeriesTypes) {
  Chart c{};
  double scale = 0;
  const int32_t small[4] = {0, 0, 1999, 2999}, large[4] = {0, 0, 7999, 5999};
  getChartScale(nullptr, &c, small, &scale);
  EXPECT_DOUBLE_EQ(scale, 0.5);
  getChartScale(nullptr, &c, large, &scale);
  EXPECT_DOUBLE_EQ(scale, 1);
  // Sizes are scaled, then moved to a step: 180000 x 0.5 = 90000 becomes 100000. With keep set, a
  // factor above 1 does not enlarge the text. Near 400000 the steps are 10000 apart and change
  // halfway, at 405000, but 60000 gives way to 80000 already at 66000.
  struct Size {
    int32_t size;
    double factor;
    int keep;
    int32_t want;
  } sizes[] = {{180000, 0.5, 1, 100000}, {180000, 1.5, 1, 180000}, {180000, 1.5, 0, 360000}, {50000, 1, 0, 50000},
               {1, 0.5, 0, 1},           {400000, 1, 0, 400000},   {404999, 1, 0, 400000},   {405000, 1, 0, 410000},
               {66000, 1, 0, 80000},     {65999, 1, 0, 60000}};
  for (const Size& s : sizes)
    EXPECT_EQ(getChartTextSize(nullptr, &c, s.size, s.factor, s.keep), s.want) << s.size << " x " << s.factor;
  // A type that suits the kind comes back unchanged, such as 3 in kind 1; another is replaced, as
  // 19 becomes 2 there.
  struct Type {
    int kind, type, want;
  } types[] = {{1, 19, 2}, {1, 3, 3},  {0, 3, 8},  {2, 2, 0},   {2, 16, 16}, {3, 0, 2},  {4, 1, 1},
               {4, 15, 15}, {6, 9, 0}, {5, 19, 19}, {8, 3, 12}, {7, 11, 11}, {12, 5, 0}};
  for (const Type& t : types) {
    c.kind = unsigned(t.kind);
    EXPECT_EQ(ch_update_grp_type(nullptr, &c, t.type), t.want) << "kind " << t.kind << " type " << t.type;
  }
  const int hilo[][2] = {{6, 1}, {13, 1}, {9, 2}, {14, 2}, {16, 3}, {17, 3}, {0, 0}, {15, 0}};
  for (const auto& h : hilo) EXPECT_EQ(is_hilo(nullptr, &c, h[0]), h[1]) << h[0];
}

TEST(ChartLookups, AxisSlotsLabelOffsetsAndSkippedTicks) {
  Chart c{};
  ChartAxis x[2]{}, y[1]{};
  x[1].behindData = 1;
  c.xAxes = x, c.xAxisCount = 2;
  c.yAxes = y, c.yAxisCount = 1;
  // Each row is direction, index, slot. The x axis behind the data moves from slot 15 to 8; a
  // direction without axes, an unknown direction and an index past the count give 0.
  const int slots[][3] = {{0, 0, 15}, {0, 1, 8}, {1, 0, 16}, {2, 0, 0}, {3, 0, 0}, {0, 2, 0}};
  for (const auto& s : slots) EXPECT_EQ(getAxisPos(nullptr, &c, s[0], s[1]), s[2]) << s[0] << " " << s[1];
  c.threeD = 1;
  EXPECT_EQ(getAxisPos(nullptr, &c, 0, 1), 15) << "a 3-D chart draws every axis in front";
  ChartGroup series{};
  series.dataLabelOffsetX = 10, series.dataLabelOffsetY = 20;
  ChartDatum point{};
  point.labelOffsetX = 5, point.labelOffsetY = 7;
  // Just the y offset is marked as the point's own, so y adds up to 20 + 7 = 27 while x stays at
  // the series' 10 and ignores the point's 5.
  point.hasLabelOffsetY = 1;
  EXPECT_EQ(get_x_dat_lab_offset(nullptr, &series, &point), 10);
  EXPECT_EQ(get_y_dat_lab_offset(nullptr, &series, &point), 27);
  // A zero flag drops the label at that index while the filter is on.
  int32_t flags[3] = {1, 0, 1};
  ChartAxis category{};
  category.labelFilter = 1, category.labelFlags = flags, category.labelCount = 3;
  EXPECT_EQ(ch_skip_tik(nullptr, &category, 0), 0);
  EXPECT_EQ(ch_skip_tik(nullptr, &category, 1), 1);
  category.scale = 1;  // a value axis filters nothing
  EXPECT_EQ(ch_skip_tik(nullptr, &category, 1), 0);
  category.scale = 0, category.labelFilter = 0;
  EXPECT_EQ(ch_skip_tik(nullptr, &category, 1), 0);
}

TEST_F(ChartList, RemovingAnAxisBindsItsSeriesToTheFirst) {
  Chart c{};
  c.yAxes = static_cast<ChartAxis*>(gloc(ge, sizeof(ChartAxis) * 3));
  std::memset(static_cast<void*>(c.yAxes), 0, sizeof(ChartAxis) * 3);
  c.yAxisCount = 3;
  c.yAxes[2].labelCount = 7;  // to know it again
  c.xAxes = static_cast<ChartAxis*>(gloc(ge, sizeof(ChartAxis)));
  std::memset(static_cast<void*>(c.xAxes), 0, sizeof(ChartAxis));
  c.xAxisCount = 1;
  ChartGroup groups[3]{};
  groups[0].yAxisIndex = 1, groups[1].yAxisIndex = 2, groups[2].yAxisIndex = 0;
  c.groups = groups, c.groupCount = 3;
  ch_destroy_axis(ge, &c, 0, 0);
  EXPECT_EQ(c.xAxisCount, 1) << "a dimension keeps its only axis";
  // Index 3 is one past the last axis, so nothing is removed.
  ch_destroy_axis(ge, &c, 1, 3);
  EXPECT_EQ(c.yAxisCount, 3);
  ch_destroy_axis(ge, &c, 1, 1);
  ASSERT_EQ(c.yAxisCount, 2);
  EXPECT_EQ(c.yAxes[1].labelCount, 7);
  // This series was bound to the removed axis 1 and falls back to axis 0.
  EXPECT_EQ(groups[0].yAxisIndex, 0);
  EXPECT_EQ(groups[1].yAxisIndex, 1) << "the same axis, one place down";
  EXPECT_EQ(groups[2].yAxisIndex, 0);
  gfree(ge, c.yAxes);
  gfree(ge, c.xAxes);
}

TEST(ChartAxes, SmallQuestions) {
  // One chart serves the whole test and its settings carry over from step to step, so the order of
  // the steps matters.
  Chart c{};
  ChartAxis x{}, y{}, z{};
  c.xAxes = &x, c.xAxisCount = 1;
  c.yAxes = &y, c.yAxisCount = 1;
  x.hidden = 1;
  EXPECT_EQ(ch_axis_is_hidden(nullptr, &c, &z, 2), 1) << "the depth axis goes with the first x axis";
  c.horizontal = 1;
  EXPECT_EQ(ch_axis_is_hidden(nullptr, &c, &z, 2), 0) << "or, running across, the first y axis";
  EXPECT_EQ(is_vert_axis(nullptr, &c, 0), 1);
  EXPECT_EQ(is_vert_axis(nullptr, &c, 1), 0);
  c.horizontal = 0;
  EXPECT_EQ(is_vert_axis(nullptr, &c, 1), 1);
  EXPECT_EQ(is_vert_axis(nullptr, &c, 2), 0);
  // Tick labels: always on value-like scales, else when a label has text.
  char empty[] = "", text[] = "Q1";
  char* labels[2] = {empty, nullptr};
  x.labels = labels, x.labelCount = 2;
  x.scale = 0;
  EXPECT_EQ(has_tik_labels(nullptr, &c, &x), 0);
  labels[1] = text;
  EXPECT_EQ(has_tik_labels(nullptr, &c, &x), 1);
  y.scale = 5;
  EXPECT_EQ(has_tik_labels(nullptr, &c, &y), 1);
  // A category axis runs over its labels where its bounds are automatic.
  x.autoMin = x.autoBase = 1, x.autoMax = 0;
  x.max = 9, x.base = 3, x.min = 4;
  // The fixed maximum of 9 survives while minimum and base go to 0. Once the maximum is automatic
  // too, two labels put it at 1, the last label's index.
  catAxisMinMax(nullptr, &c, 0, 0, &x);
  EXPECT_EQ(x.min, 0);
  EXPECT_EQ(x.max, 9);
  EXPECT_EQ(x.base, 0);
  x.autoMax = 1;
  catAxisMinMax(nullptr, &c, 0, 0, &x);
  EXPECT_EQ(x.max, 1);
  // Strata values stack by size, but for val-strata and the last series of neg-strata.
  ChartGroup g[2]{};
  c.groups = g, c.groupCount = 2;
  const struct {
    unsigned kind;
    int series;
    double want;
  } strata[] = {{5, 0, 3}, {9, 0, -3}, {8, 0, 3}, {8, 1, -3}};
  for (const auto& s : strata) {
    c.kind = s.kind;
    EXPECT_EQ(get_new_strata_val(nullptr, &c, -3, s.series), s.want) << s.kind << " " << s.series;
  }
  ChartDatum p{};
  p.y[1] = -4;
  g[0].seriesType = 19;
  c.kind = 7;
  EXPECT_EQ(ch_y_val(nullptr, &c, &g[0], &p, 1), 4);
  // The y scale is still 5 from above, which does not count as centred; scale 1 does, and an index
  // past the count never matches.
  EXPECT_EQ(is_cent_axis(nullptr, &c, 1, 0), 0);
  y.scale = 1;
  EXPECT_EQ(is_cent_axis(nullptr, &c, 1, 0), 1);
  EXPECT_EQ(is_cent_axis(nullptr, &c, 1, 1), 0);
  c.kind = 1;
  EXPECT_EQ(ch_y_val(nullptr, &c, &g[0], &p, 1), -4);
  g[0].seriesType = 1, g[1].seriesType = 0;
  g[1].dataCount = 5;
  EXPECT_EQ(is_pure_cat_axis(nullptr, &c), 1);
  g[1].seriesType = 2;
  EXPECT_EQ(is_pure_cat_axis(nullptr, &c), 0);
  // The first series has no data and the second has 5 points, so the larger count decides, not the
  // axis's two labels.
  EXPECT_EQ(catAxisNGroups(nullptr, &c), 5);
}
